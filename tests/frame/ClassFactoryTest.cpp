// Tests of the plain and per-thread class factories.
#include "frame/ClassFactory.h"

#include "LTVClient/frame/ISingleton.h"
#include "frame/ComPtr.h"
#include "frame/ComponentModule.h"
#include "frame/SingletonClassFactory.h"
#include "support/TestObjects.h"

#include <gtest/gtest.h>

#include <new>
#include <stdexcept>

// Checks how COM class factories create, share and destroy objects, and how an exception in a
// constructor becomes a result code. The plain factory builds a new object for each request; the
// per-thread one keeps an object for each thread until it is released while idle, its thread ends
// or the factory goes. The tests observe this through the static count of live widgets and the
// module's count of live objects, so a widget left over from one test would upset the next.
// PlainError stands for an exception that is neither of the two other types thrown here.
struct PlainError : std::exception {};
#include <thread>

namespace ltv::test {
namespace {

// Adopt takes over the reference that construction gave the factory. An extra one would keep the
// factory alive when a test sets its pointer to null to destroy it.
template <class F>
ComPtr<IClassFactory> MakeFactory() {
  return ComPtr<IClassFactory>::Adopt(new F());
}

TEST(ClassFactory, CreatesANewObjectPerRequestWithOneReference) {
  ComPtr<IClassFactory> factory = MakeFactory<ClassFactory<Widget>>();
  ComPtr<ITestWidget> a;
  ComPtr<ITestWidget> b;
  ASSERT_EQ(factory->CreateInstance(nullptr, IID_ITestWidget, a.PutVoid()), S_OK);
  ASSERT_EQ(factory->CreateInstance(nullptr, IID_ITestWidget, b.PutVoid()), S_OK);
  EXPECT_NE(a.Get(), b.Get());
  EXPECT_EQ(Widget::s_live, 2);
  // A result of 2 means that the count was exactly 1 before, so the caller owns the only
  // reference.
  EXPECT_EQ(a->AddRef(), 2u);
  EXPECT_EQ(a->Release(), 1u);
}

TEST(ClassFactory, UnsupportedInterfaceDestroysTheObject) {
  ComPtr<IClassFactory> factory = MakeFactory<ClassFactory<Widget>>();
  // Taken after the factory exists, so that only what the failed request leaves behind could
  // change the count.
  const LONG live = ComponentModule::LiveObjectCount();
  // Starts as a non-null marker, so that the check below can tell an output set to null from one
  // left alone.
  void* out = reinterpret_cast<void*>(1);
  EXPECT_EQ(factory->CreateInstance(nullptr, IID_IClassFactory, &out), E_NOINTERFACE);
  EXPECT_EQ(out, nullptr);
  EXPECT_EQ(ComponentModule::LiveObjectCount(), live);
  EXPECT_EQ(Widget::s_live, 0);
}

// Under COM rules an aggregated object may be requested only as IUnknown, because the outer object
// needs the inner one's own unknown to control its lifetime.
TEST(ClassFactory, AggregationOnlyForIUnknown) {
  ComPtr<IClassFactory> factory = MakeFactory<ClassFactory<Widget>>();
  Outer outer;
  void* out = reinterpret_cast<void*>(1);
  EXPECT_EQ(factory->CreateInstance(&outer, IID_ITestWidget, &out), CLASS_E_NOAGGREGATION);
  EXPECT_EQ(out, nullptr);
  EXPECT_EQ(Widget::s_live, 0);

  // A raw pointer, because the references are counted by hand below.
  IUnknown* inner = nullptr;
  ASSERT_EQ(factory->CreateInstance(&outer, IID_IUnknown, reinterpret_cast<void**>(&inner)), S_OK);
  ASSERT_NE(inner, nullptr);
  EXPECT_NE(inner, static_cast<IUnknown*>(&outer));
  // The inner object took no lasting reference to its outer; one would form a cycle that keeps
  // both alive.
  EXPECT_EQ(outer.Count(), 1u);
  // The inner unknown carries exactly the construction reference.
  EXPECT_EQ(inner->AddRef(), 2u);
  EXPECT_EQ(inner->Release(), 1u);
  EXPECT_EQ(inner->Release(), 0u);
  EXPECT_EQ(Widget::s_live, 0);
}

TEST(ClassFactory, FactoryAnswersItsInterfacesAndLocksTheServer) {
  ComPtr<IClassFactory> factory = MakeFactory<ClassFactory<Widget>>();
  ComPtr<IUnknown> unknown;
  EXPECT_EQ(factory->QueryInterface(IID_IUnknown, unknown.PutVoid()), S_OK);
  ComPtr<ISingleton> singleton;
  // Only the per-thread factory offers ISingleton, so a caller can tell the two apart by asking
  // for it.
  EXPECT_EQ(factory.As(singleton.Put()), E_NOINTERFACE);

  const LONG live = ComponentModule::LiveObjectCount();
  // A lock counts like one more live object and must be paired with an unlock, or the module would
  // seem to be in use for good.
  EXPECT_EQ(factory->LockServer(TRUE), S_OK);
  EXPECT_EQ(ComponentModule::LiveObjectCount(), live + 1);
  EXPECT_EQ(factory->LockServer(FALSE), S_OK);
  EXPECT_EQ(ComponentModule::LiveObjectCount(), live);
}

template <class E>
class Throwing final : public ComObject<Throwing<E>, ITestWidget> {
 public:
  static constexpr const OLECHAR* kClassName = u"Throwing";
  // The base is complete when this throws, so C++ runs the base's destructor but not this class's
  // own. The live count checked below depends on that.
  explicit Throwing(IUnknown* outer) : ComObject<Throwing<E>, ITestWidget>(outer) { throw E(); }
  HRESULT get_Value(LONG*) override { return E_NOTIMPL; }
  HRESULT put_Value(LONG) override { return E_NOTIMPL; }

 private:
  ~Throwing() override = default;
};

// No exception may cross the COM boundary: bad_alloc becomes E_OUTOFMEMORY and the others E_FAIL.
// The factories are temporaries gone at the end of each statement, so the final count must equal
// the first one.
TEST(ClassFactory, ConstructionFailuresBecomeResults) {
  const LONG live = ComponentModule::LiveObjectCount();
  void* out = reinterpret_cast<void*>(1);
  EXPECT_EQ(MakeFactory<ClassFactory<Throwing<std::bad_alloc>>>()->CreateInstance(
                nullptr, IID_ITestWidget, &out),
            E_OUTOFMEMORY);
  EXPECT_EQ(out, nullptr);
  EXPECT_EQ(MakeFactory<ClassFactory<Throwing<CNewException>>>()->CreateInstance(
                nullptr, IID_ITestWidget, &out),
            E_FAIL);
  EXPECT_EQ(MakeFactory<SingletonClassFactory<Throwing<PlainError>>>()->CreateInstance(
                nullptr, IID_ITestWidget, &out),
            E_FAIL);
  EXPECT_EQ(ComponentModule::LiveObjectCount(), live);
}

class SingletonFactoryTest : public ::testing::Test {
 protected:
  ComPtr<IClassFactory> m_factory = MakeFactory<SingletonClassFactory<Widget>>();

  // The caller's reference comes on top of the one the factory keeps, so dropping the result
  // leaves the object alive but idle.
  ComPtr<ITestWidget> Create() {
    ComPtr<ITestWidget> widget;
    EXPECT_EQ(m_factory->CreateInstance(nullptr, IID_ITestWidget, widget.PutVoid()), S_OK);
    return widget;
  }
  // Acts on the calling thread's instance. S_OK does not mean that something was released: an
  // instance still held, or none at all, gives the same result.
  void ReleaseThreadInstance() {
    ComPtr<ISingleton> singleton;
    ASSERT_EQ(m_factory.As(singleton.Put()), S_OK);
    EXPECT_EQ(singleton->ReleaseThreadInstance(), S_OK);
  }
};

TEST_F(SingletonFactoryTest, OneObjectPerThread) {
  ComPtr<ITestWidget> first = Create();
  ComPtr<ITestWidget> second = Create();
  EXPECT_EQ(first.Get(), second.Get());

  ITestWidget* other = nullptr;
  std::thread([&] {
    ComPtr<ITestWidget> mine = Create();
    other = mine.Get();
    // The main thread's object is still held, so this thread's own makes two.
    EXPECT_EQ(Widget::s_live, 2);
    // Must come before the release, which skips an instance that is still in use.
    mine = nullptr;
    ReleaseThreadInstance();
  }).join();
  EXPECT_NE(other, first.Get());
  EXPECT_EQ(Widget::s_live, 1);
}

TEST_F(SingletonFactoryTest, IdleInstanceIsReleasedOnlyOnItsOwnThread) {
  ComPtr<ITestWidget> first = Create();
  // Marks this object; the 0 read at the end then proves that a new one was built.
  first->put_Value(7);

  // Still held: nothing happens.
  ReleaseThreadInstance();
  EXPECT_EQ(Widget::s_live, 1);

  first = nullptr;
  std::thread([&] { ReleaseThreadInstance(); }).join();
  EXPECT_EQ(Widget::s_live, 1);  // another thread cannot release this thread's instance

  ReleaseThreadInstance();
  EXPECT_EQ(Widget::s_live, 0);

  ComPtr<ITestWidget> fresh = Create();
  LONG value = -1;
  fresh->get_Value(&value);
  EXPECT_EQ(value, 0);
}

TEST_F(SingletonFactoryTest, RefusesAggregationAndUnknownInterfaces) {
  Outer outer;
  void* out = reinterpret_cast<void*>(1);
  EXPECT_EQ(m_factory->CreateInstance(&outer, IID_IUnknown, &out), CLASS_E_NOAGGREGATION);
  EXPECT_EQ(out, nullptr);
  out = reinterpret_cast<void*>(1);
  EXPECT_EQ(m_factory->CreateInstance(nullptr, IID_IClassFactory, &out), E_NOINTERFACE);
  EXPECT_EQ(out, nullptr);
  EXPECT_EQ(Widget::s_live, 0);
  // Nothing was recorded: the next request builds the thread's object.
  ComPtr<ITestWidget> widget = Create();
  EXPECT_EQ(Widget::s_live, 1);
}

// Holds a reference to itself once its value is 1, as the connection factory and the
// connections in its cache hold each other, until it is told that its thread ended.
class SelfHeldWidget final : public Widget {
 public:
  using Widget::Widget;
  // Static, so that it can still be read after the widgets are gone.
  static inline int s_threadEnds = 0;

  HRESULT put_Value(LONG value) override {
    // The extra reference keeps the count above zero even after the factory and all callers let
    // go.
    if (value == 1) m_self = ComPtr<ITestWidget>(this);
    return Widget::put_Value(value);
  }
  // Clearing the self-reference can drop the last reference and destroy the object, so no member
  // may be touched after it.
  void ThreadEnded() {
    ++s_threadEnds;
    m_self = nullptr;
  }

 private:
  ~SelfHeldWidget() override = default;
  ComPtr<ITestWidget> m_self;
};

// The result of Create is dropped at once, so at the thread's end only the factory's reference is
// left, and that one must go too.
TEST_F(SingletonFactoryTest, ThreadEndReleasesItsInstance) {
  std::thread([&] { Create(); }).join();
  EXPECT_EQ(Widget::s_live, 0);

  // A reference the host still holds keeps the object alive past its thread.
  ComPtr<ITestWidget> kept;
  std::thread([&] { kept = Create(); }).join();
  EXPECT_EQ(Widget::s_live, 1);
  kept = nullptr;
  EXPECT_EQ(Widget::s_live, 0);
}

TEST_F(SingletonFactoryTest, ThreadEndAndFactoryEndBreakWhatAnObjectHoldsOfItself) {
  ComPtr<IClassFactory> factory = MakeFactory<SingletonClassFactory<SelfHeldWidget>>();
  SelfHeldWidget::s_threadEnds = 0;
  // Returns nothing, as the ASSERT inside requires, and lets go of its pointer on return. What is
  // left are the factory's reference and the widget's own.
  auto createHeld = [&] {
    ComPtr<ITestWidget> widget;
    ASSERT_EQ(factory->CreateInstance(nullptr, IID_ITestWidget, widget.PutVoid()), S_OK);
    widget->put_Value(1);
  };
  std::thread(createHeld).join();
  EXPECT_EQ(SelfHeldWidget::s_threadEnds, 1);
  EXPECT_EQ(Widget::s_live, 0);

  // Runs on the main thread, which does not end, so only the end of the factory can break this
  // cycle.
  createHeld();
  EXPECT_EQ(Widget::s_live, 1);
  factory = nullptr;  // as at the process's end
  // One notice from the ended thread plus one from the factory's end.
  EXPECT_EQ(SelfHeldWidget::s_threadEnds, 2);
  EXPECT_EQ(Widget::s_live, 0);
}

// The simpler case: the widget holds no reference to itself, so dropping the factory's reference
// is enough.
TEST_F(SingletonFactoryTest, DestroyingTheFactoryReleasesThisThreadsIdleInstance) {
  Create();
  EXPECT_EQ(Widget::s_live, 1);
  m_factory = nullptr;
  EXPECT_EQ(Widget::s_live, 0);
}

}  // namespace
}  // namespace ltv::test
