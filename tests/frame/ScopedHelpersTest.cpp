// Tests of the scoped helpers: request time-out guard, narrow text, critical section guard,
// SAFEARRAY view and the folder split.
#include <gtest/gtest.h>

#include <cstring>
#include <stdexcept>
#include <thread>
#include <vector>

#include "TestItem.h"
#include "frame/ComObject.h"
#include "frame/ComPtr.h"
#include "frame/SafeArray.h"
#include "frame/ScopedCriticalSection.h"
#include "frame/ScopedRequestTimeout.h"
#include "frame/ServiceNames.h"
#include "frame/StringHolder.h"
#include "platform/com/ComApi.h"
#include "platform/kernel/Kernel.h"

namespace ltv {
namespace {

// A requester that records every time-out put on it.
class FakeRequester final : public ComObject<FakeRequester, IRequestTimeout> {
 public:
  static constexpr const OLECHAR* kClassName = u"FakeRequester";
  // `readFails` holds for the life of the object and affects get_Timeout only, so putting a
  // time-out still works and is recorded.
  FakeRequester(LONG seconds, bool readFails) : m_seconds(seconds), m_readFails(readFails) {}

  // The new value also becomes the current one, so a second guard reads what the first one put.
  // The nesting test depends on this.
  HRESULT put_Timeout(LONG seconds) override {
    m_puts.push_back(seconds);
    m_seconds = seconds;
    return S_OK;
  }
  HRESULT get_Timeout(LONG* outSeconds) override {
    // The failing read still writes a value. A guard that ignored the result would put -5 back at
    // its end, and the recorded puts would show it.
    if (m_readFails) {
      *outSeconds = -5;  // garbage a failing requester might leave
      return E_FAIL;
    }
    *outSeconds = m_seconds;
    return S_OK;
  }
  const std::vector<LONG>& Puts() const { return m_puts; }

 private:
  // The private destructor keeps outside code from making the object on the stack or deleting it;
  // its life is left to reference counting.
  ~FakeRequester() override = default;
  LONG m_seconds;
  bool m_readFails;
  std::vector<LONG> m_puts;
};

// The cast is unchecked, so pass only pointers that came from MakeObject<FakeRequester>.
FakeRequester* Fake(const ComPtr<IRequestTimeout>& p) {
  return static_cast<FakeRequester*>(p.Get());
}

struct TimeoutCase {
  LONG current;
  bool readFails;
  LONG wanted;
  std::vector<LONG> puts;  // during the scope, then at its end
};

TEST(ScopedRequestTimeout, RaisesAndRestores) {
  // An equal time-out causes no put at all. With 120 current and 1800 wanted, the guard puts 1800
  // and then 120. When the read fails, the 120 stays unknown and 60 is put at the end. The last
  // row shows that a shorter time-out is put too, so the guard does not only raise.
  const TimeoutCase cases[] = {
      {60, false, 60, {}},
      {120, false, 1800, {1800, 120}},
      {120, true, 1800, {1800, 60}},
      {120, false, 60, {60, 120}},
  };
  for (const TimeoutCase& c : cases) {
    SCOPED_TRACE(testing::Message()
                 << c.current << (c.readFails ? " unreadable" : "") << " -> " << c.wanted);
    // A new requester for each case starts with an empty record, so the puts compared are those of
    // one guard.
    ComPtr<IRequestTimeout> requester = MakeObject<FakeRequester>(c.current, c.readFails);
    { ScopedRequestTimeout guard(requester.Get(), c.wanted); }
    EXPECT_EQ(Fake(requester)->Puts(), c.puts);
  }
}

TEST(ScopedRequestTimeout, NestedGuardsRestoreInTurn) {
  ComPtr<IRequestTimeout> requester = MakeObject<FakeRequester>(90, false);
  {
    ScopedRequestTimeout outer(requester.Get(), 600);
    {
      // The inner guard reads the 600 of the outer one and has to put that back, not the original
      // 90, which is left to the outer guard.
      ScopedRequestTimeout inner(requester.Get(), 1800);
      EXPECT_EQ(Fake(requester)->Puts(), (std::vector<LONG>{600, 1800}));
    }
    EXPECT_EQ(Fake(requester)->Puts(), (std::vector<LONG>{600, 1800, 600}));
  }
  EXPECT_EQ(Fake(requester)->Puts(), (std::vector<LONG>{600, 1800, 600, 90}));
}

// A requester that follows the time-out of its properties unless one was put on it.
class FollowingRequester final
    : public ComObject<FollowingRequester, IRequestTimeout, IRequestTimeoutOverride> {
 public:
  // Unlike FakeRequester, this one also offers IRequestTimeoutOverride, which lets a guard tell a
  // time-out that was put from one that only follows `property`. Zero in m_put means that none was
  // put.
  static constexpr const OLECHAR* kClassName = u"FollowingRequester";
  explicit FollowingRequester(LONG put) : m_put(put) {}

  HRESULT put_Timeout(LONG seconds) override {
    m_put = seconds;
    return S_OK;
  }
  // Gives the time-out in effect. With nothing put that is `property`, so 60 read here does not
  // show where it came from; get_TimeoutOverride does.
  HRESULT get_Timeout(LONG* outSeconds) override {
    *outSeconds = m_put > 0 ? m_put : property;
    return S_OK;
  }
  HRESULT get_TimeoutOverride(LONG* outSeconds) override {
    *outSeconds = m_put;
    return S_OK;
  }
  HRESULT ClearTimeoutOverride() override {
    m_put = 0;
    return S_OK;
  }

  // Public, so that the test can change it after the guards are gone.
  LONG property = 60;

 private:
  ~FollowingRequester() override = default;
  LONG m_put;
};

// With nothing put before, the outer guard must clear its time-out at the end. Putting back the 60
// it could read would pin the requester to 60, and the later change of `property` to 75 would have
// no effect.
TEST(ScopedRequestTimeout, LeavesARequesterThatFollowedItsPropertiesFollowingThem) {
  const struct {
    LONG put;       // before the guard; 0: none
    LONG afterPut;  // what the requester holds put once the guard is gone
  } cases[] = {{0, 0}, {120, 120}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.put);
    ComPtr<IRequestTimeout> requester = MakeObject<FollowingRequester>(c.put);
    auto* fake = static_cast<FollowingRequester*>(requester.Get());
    {
      // Both guards stand in one block and are destroyed in reverse order, the inner first. Only
      // the outer one saw the state from before the guards.
      ScopedRequestTimeout outer(requester.Get(), 600);
      ScopedRequestTimeout inner(requester.Get(), 1800);
    }
    // -1 is a value the requester never holds here, so a read that writes nothing cannot pass.
    LONG held = -1;
    fake->get_TimeoutOverride(&held);
    EXPECT_EQ(held, c.afterPut);
    fake->property = 75;
    LONG seconds = 0;
    requester->get_Timeout(&seconds);
    EXPECT_EQ(seconds, c.put > 0 ? c.put : 75);
  }
}

TEST(ScopedRequestTimeout, LeavesOtherObjectsAlone) {
  ComPtr<test::ITestItem> item = MakeObject<test::TestItem>(1);
  { ScopedRequestTimeout guard(item.Get(), 1800); }
  // A count of one shows that the guard gave back any reference it took while looking for the
  // time-out interface. A null object is accepted as well.
  EXPECT_EQ(test::References(item.Get()), 1);
  { ScopedRequestTimeout guard(nullptr, 1800); }
}

TEST(StringHolder, MakesTheNarrowTextOnce) {
  StringHolder holder(u"123");
  char* narrow = holder.GetNarrow();
  ASSERT_NE(narrow, nullptr);
  EXPECT_STREQ(narrow, "123");
  // The size includes the NUL: three digits and the terminator make four.
  EXPECT_EQ(holder.NarrowSize(), 4u);
  // The same pointer comes back, so the text belongs to the holder and the caller must not free
  // it.
  EXPECT_EQ(holder.GetNarrow(), narrow);
  EXPECT_EQ(std::u16string(holder.GetWide()), u"123");
}

TEST(StringHolder, NullStaysNullAndUnmappableTextStaysTerminated) {
  StringHolder none(nullptr);
  EXPECT_EQ(none.GetNarrow(), nullptr);

  // The two characters in the middle may have no narrow form, and what replaces them is left open.
  // The test holds only the size, the terminator and the letters at both ends.
  StringHolder wide(u"a\u4E2D\U0001F600b");
  const char* narrow = wide.GetNarrow();
  ASSERT_NE(narrow, nullptr);
  EXPECT_EQ(std::strlen(narrow) + 1, wide.NarrowSize());
  EXPECT_EQ(narrow[0], 'a');
  EXPECT_EQ(narrow[std::strlen(narrow) - 1], 'b');
}

TEST(ScopedCriticalSection, LeavesTheSectionWhenAnExceptionPasses) {
  platform::BqCriticalSection lock;
  try {
    ScopedCriticalSection guard(lock);
    throw std::runtime_error("leaving");
  } catch (const std::runtime_error&) {
  }
  bool entered = false;
  // The section is tried from a second thread, because a critical section lets the thread that
  // owns it enter again. If the first guard had not left, this thread would wait in its own guard
  // and join would not return.
  std::thread other([&] {
    ScopedCriticalSection guard(lock);
    entered = true;
  });
  // Joining first also makes the plain bool readable here, as the other thread has finished with
  // it.
  other.join();
  EXPECT_TRUE(entered);
}

TEST(SafeArray, ViewsNothingInAVariantWithoutArray) {
  VARIANT value;
  VariantInit(&value);
  value.vt = VT_I4;
  value.lVal = 7;
  // A variant that holds a number gives an empty view, and UnaccessData may be called on it though
  // there was nothing to access.
  SafeArray view(value);
  EXPECT_EQ(view.GetCount(), 0u);
  EXPECT_EQ(view.AccessData(), nullptr);
  view.UnaccessData();

  // The type promises an array but the pointer is null. The view must check both.
  value.vt = VT_ARRAY | VT_I4;
  value.parray = nullptr;
  SafeArray empty(value);
  EXPECT_EQ(empty.GetCount(), 0u);
  EXPECT_EQ(empty.AccessData(), nullptr);
}

TEST(SafeArray, LocksTheArrayDirectlyOrByReference) {
  SAFEARRAY* array = SafeArrayCreateVector(VT_I4, 0, 5);
  ASSERT_NE(array, nullptr);
  // Both passes use the same array, so the first view must leave it unlocked. The variants only
  // borrow it and are not cleared, since clearing the direct one would destroy the array.
  for (bool byReference : {false, true}) {
    SCOPED_TRACE(byReference);
    VARIANT value;
    VariantInit(&value);
    if (byReference) {
      value.vt = VT_ARRAY | VT_BYREF | VT_I4;
      value.pparray = &array;
    } else {
      value.vt = VT_ARRAY | VT_I4;
      value.parray = array;
    }
    {
      SafeArray view(value);
      // The lock is counted before AccessData is called, so it is the constructor of the view that
      // takes it.
      EXPECT_EQ(array->cLocks, 1u);
      EXPECT_EQ(view.GetCount(), 5u);
      LONG* data = static_cast<LONG*>(view.AccessData());
      ASSERT_NE(data, nullptr);
      data[4] = 42;
      view.UnaccessData();
    }
    // The lock has to be gone once the view is. SafeArrayDestroy refuses a locked array, so a lock
    // left behind would also fail the last check.
    EXPECT_EQ(array->cLocks, 0u);
    LONG index = 4;
    LONG element = 0;
    ASSERT_EQ(SafeArrayGetElement(array, &index, &element), S_OK);
    EXPECT_EQ(element, 42);
  }
  EXPECT_EQ(SafeArrayDestroy(array), S_OK);
}

struct SplitCase {
  const OLECHAR* fullName;
  const OLECHAR* folder;
  const OLECHAR* name;
};

TEST(SplitFolderAndName, SplitsAtTheFirstSlashAfterTheStart) {
  // A slash at the very start does not count, so "/Roads" stays whole as a name. Only the first
  // slash after it splits, which leaves "B/C" as the name in "A/B/C".
  const SplitCase cases[] = {
      {u"Maps/Roads", u"Maps", u"Roads"},
      {u"Roads", u"", u"Roads"},
      {u"/Roads", u"", u"/Roads"},
      {u"Maps/", u"Maps", u""},
      {u"A/B/C", u"A", u"B/C"},
      {u"", u"", u""},
      {nullptr, u"", u""},
  };
  for (const SplitCase& c : cases) {
    SCOPED_TRACE(c.fullName ? platform::Utf16ToUtf8(c.fullName) : "NULL");
    // Both outputs start with text, so a case that expects an empty result fails if the function
    // leaves an output unwritten.
    platform::String folder = u"stale";
    platform::String name = u"stale";
    SplitFolderAndName(c.fullName, folder, name);
    EXPECT_EQ(folder, c.folder);
    EXPECT_EQ(name, c.name);
  }
}

TEST(SplitFolderAndName, AcceptsOneOfItsOutputsAsInput) {
  platform::String folder;
  platform::String name = u"Maps/Roads";
  // The input points into `name`, which is also written. The split has to take both parts from the
  // input before it changes that string, or the text would be gone while still needed.
  SplitFolderAndName(name.c_str(), folder, name);
  EXPECT_EQ(folder, u"Maps");
  EXPECT_EQ(name, u"Roads");
}

}  // namespace
}  // namespace ltv
