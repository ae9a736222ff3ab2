// Error objects and the per-thread error-object slot.
#include <gtest/gtest.h>

#include <string_view>
#include <thread>

#include "platform/com/ComApi.h"

namespace {

// Follows error objects from creation through the slot that each thread has for one of them. An
// object is filled through ICreateErrorInfo, read through IErrorInfo, stored with SetErrorInfo and
// taken out again with GetErrorInfo. Many checks rest on the count that Release returns: 0 means
// that nobody else, the slot included, still held the object.
constexpr GUID kInterface = {0x12345678, 0x9ABC, 0xDEF0, {1, 2, 3, 4, 5, 6, 7, 8}};

// A new error object with the given description; the caller owns the reference.
IErrorInfo* MakeError(const char16_t* description) {
  ICreateErrorInfo* creator = nullptr;
  EXPECT_EQ(CreateErrorInfo(&creator), S_OK);
  // The cast is needed because the method takes a non-const string.
  creator->SetDescription(const_cast<LPOLESTR>(description));
  IErrorInfo* info = nullptr;
  EXPECT_EQ(creator->QueryInterface(IID_IErrorInfo, reinterpret_cast<void**>(&info)), S_OK);
  // Leaves the reference behind `info` as the only one, which the count checks in the tests depend
  // on.
  creator->Release();
  return info;
}

std::u16string DescriptionOf(IErrorInfo* info) {
  BSTR text = nullptr;
  EXPECT_EQ(info->GetDescription(&text), S_OK);
  // A null text has length 0, so unset and empty descriptions both come back as an empty string
  // here. Tests that must tell them apart look at the BSTR itself.
  std::u16string result(text ? text : u"", SysStringLen(text));
  SysFreeString(text);
  return result;
}

class ErrorInfoTest : public ::testing::Test {
 protected:
  // The slot outlives a single test on the same thread, so it is emptied before and after each
  // one.
  void SetUp() override { SetErrorInfo(0, nullptr); }
  void TearDown() override { SetErrorInfo(0, nullptr); }
};

TEST_F(ErrorInfoTest, FieldsRoundTripThroughTheThreadSlot) {
  ICreateErrorInfo* creator = nullptr;
  ASSERT_EQ(CreateErrorInfo(&creator), S_OK);
  EXPECT_EQ(creator->SetGUID(kInterface), S_OK);
  EXPECT_EQ(creator->SetSource(const_cast<LPOLESTR>(u"\"quor.Source\"")), S_OK);
  EXPECT_EQ(creator->SetDescription(const_cast<LPOLESTR>(u"It failed")), S_OK);
  EXPECT_EQ(creator->SetHelpFile(const_cast<LPOLESTR>(u"")), S_OK);
  EXPECT_EQ(creator->SetHelpContext(77), S_OK);
  IErrorInfo* info = nullptr;
  ASSERT_EQ(creator->QueryInterface(IID_IErrorInfo, reinterpret_cast<void**>(&info)), S_OK);
  creator->Release();
  ASSERT_EQ(SetErrorInfo(0, info), S_OK);
  // The slot holds its own reference, so the object lives on after this release.
  info->Release();

  IErrorInfo* taken = nullptr;
  ASSERT_EQ(GetErrorInfo(0, &taken), S_OK);
  // The same object comes back, not a copy.
  ASSERT_EQ(taken, info);
  GUID guid = GUID_NULL;
  EXPECT_EQ(taken->GetGUID(&guid), S_OK);
  EXPECT_EQ(guid, kInterface);
  BSTR source = nullptr;
  EXPECT_EQ(taken->GetSource(&source), S_OK);
  EXPECT_EQ(std::u16string_view(source), u"\"quor.Source\"");
  SysFreeString(source);
  EXPECT_EQ(DescriptionOf(taken), u"It failed");
  BSTR helpFile = nullptr;
  EXPECT_EQ(taken->GetHelpFile(&helpFile), S_OK);
  ASSERT_NE(helpFile, nullptr);  // set to empty: an empty string, not NULL
  EXPECT_EQ(SysStringLen(helpFile), 0u);
  SysFreeString(helpFile);
  DWORD context = 0;
  EXPECT_EQ(taken->GetHelpContext(&context), S_OK);
  EXPECT_EQ(context, 77u);
  taken->Release();
}

TEST_F(ErrorInfoTest, GetHandsTheObjectOverAndEmptiesTheSlot) {
  IErrorInfo* info = MakeError(u"once");
  SetErrorInfo(0, info);
  info->Release();
  IErrorInfo* first = nullptr;
  ASSERT_EQ(GetErrorInfo(0, &first), S_OK);
  // The slot gave up its reference: ours is now the only one.
  EXPECT_EQ(first->AddRef(), 2u);
  // The object has one reference again, owned by `first`.
  EXPECT_EQ(first->Release(), 1u);
  // A marker that is never followed; it shows that the call on an empty slot writes null.
  IErrorInfo* second = reinterpret_cast<IErrorInfo*>(0x1);
  EXPECT_EQ(GetErrorInfo(0, &second), S_FALSE);
  EXPECT_EQ(second, nullptr);
  EXPECT_EQ(first->Release(), 0u);
}

TEST_F(ErrorInfoTest, SetWithNullClearsAndReleases) {
  IErrorInfo* info = MakeError(u"dropped");
  SetErrorInfo(0, info);
  EXPECT_EQ(SetErrorInfo(0, nullptr), S_OK);
  // 0 shows that clearing the slot dropped its reference.
  EXPECT_EQ(info->Release(), 0u);
  IErrorInfo* taken = nullptr;
  EXPECT_EQ(GetErrorInfo(0, &taken), S_FALSE);
}

TEST_F(ErrorInfoTest, SlotsBelongToOneThread) {
  IErrorInfo* mine = MakeError(u"main");
  SetErrorInfo(0, mine);
  // The main thread keeps its own reference, so the count can still be checked after the worker
  // has ended.
  IErrorInfo* theirs = MakeError(u"worker");
  HRESULT seenByWorker = E_FAIL;
  std::thread worker([&] {
    IErrorInfo* taken = nullptr;
    // The main thread's slot is filled at this point, but the worker must find its own empty.
    seenByWorker = GetErrorInfo(0, &taken);
    SetErrorInfo(0, theirs);  // left in the slot when the thread ends
  });
  // Joining first makes `seenByWorker` readable and lets the ending thread clear its slot before
  // the count is checked.
  worker.join();
  EXPECT_EQ(seenByWorker, S_FALSE);
  EXPECT_EQ(theirs->Release(), 0u) << "the ended thread's slot still holds a reference";

  IErrorInfo* taken = nullptr;
  ASSERT_EQ(GetErrorInfo(0, &taken), S_OK);
  // What the worker stored did not replace the main thread's object.
  EXPECT_EQ(taken, mine);
  EXPECT_EQ(DescriptionOf(taken), u"main");
  taken->Release();
  mine->Release();
}

TEST_F(ErrorInfoTest, UnsetTextsReadAsNullAndIdentityHolds) {
  ICreateErrorInfo* creator = nullptr;
  ASSERT_EQ(CreateErrorInfo(&creator), S_OK);
  IErrorInfo* info = nullptr;
  ASSERT_EQ(creator->QueryInterface(IID_IErrorInfo, reinterpret_cast<void**>(&info)), S_OK);
  BSTR text = reinterpret_cast<BSTR>(0x1);
  EXPECT_EQ(info->GetDescription(&text), S_OK);
  // A text that was never set reads as null, unlike one set to an empty string.
  EXPECT_EQ(text, nullptr);
  IUnknown* viaCreator = nullptr;
  IUnknown* viaInfo = nullptr;
  ASSERT_EQ(creator->QueryInterface(IID_IUnknown, reinterpret_cast<void**>(&viaCreator)), S_OK);
  ASSERT_EQ(info->QueryInterface(IID_IUnknown, reinterpret_cast<void**>(&viaInfo)), S_OK);
  // COM requires one IUnknown pointer per object, whichever interface is asked, because callers
  // compare these pointers to tell objects apart.
  EXPECT_EQ(viaCreator, viaInfo);
  void* other = reinterpret_cast<void*>(0x1);
  EXPECT_EQ(info->QueryInterface(IID_IDispatch, &other), E_NOINTERFACE);
  EXPECT_EQ(other, nullptr);
  viaCreator->Release();
  viaInfo->Release();
  info->Release();
  // Four references were taken: the creator, `info` and the two IUnknown pointers. Three are
  // already released, so this one ends the object.
  EXPECT_EQ(creator->Release(), 0u);
}

TEST_F(ErrorInfoTest, RejectsBadArguments) {
  EXPECT_EQ(CreateErrorInfo(nullptr), E_POINTER);
  EXPECT_EQ(GetErrorInfo(0, nullptr), E_POINTER);
  IErrorInfo* taken = nullptr;
  // The first argument is reserved and must be 0.
  EXPECT_EQ(GetErrorInfo(1, &taken), E_INVALIDARG);
  EXPECT_EQ(SetErrorInfo(1, nullptr), E_INVALIDARG);
}

}  // namespace
