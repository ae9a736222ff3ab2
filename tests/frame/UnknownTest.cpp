// Tests of the object base: identity, aggregation, tear-offs and error reporting.
#include "frame/Unknown.h"

#include "LTVClient/Clsids.h"
#include "LTVClient/frame/IClassID.h"
#include "frame/Bstr.h"
#include "frame/ComPtr.h"
#include "frame/ComponentModule.h"
#include "platform/com/ComApi.h"
#include "support/TestObjects.h"

#include <gtest/gtest.h>

namespace ltv::test {
namespace {

using ConnectionWidget = MappedWidget<CLSID_LTVServerConnection>;
using FactoryWidget = MappedWidget<CLSID_LTVServerConnectionFactory>;
using CatalogWidget = MappedWidget<CLSID_ServiceCatalogProxy>;
using NameWidget = MappedWidget<CLSID_LTVServerConnectionName>;

// Takes the thread's error object, leaving the slot empty.
ComPtr<IErrorInfo> TakeErrorInfo() {
  // With no error object set, the result is a null pointer, which is why callers assert it before
  // reading.
  ComPtr<IErrorInfo> info;
  GetErrorInfo(0, info.Put());
  return info;
}

// Reads one string property, chosen by member pointer. The text is copied into a std::u16string
// because the Bstr frees its string on return.
std::u16string Text(HRESULT (IErrorInfo::*getter)(BSTR*), IErrorInfo* info) {
  Bstr text;
  EXPECT_EQ((info->*getter)(text.Put()), S_OK);
  return std::u16string(text.View());
}

TEST(Unknown, QueriesAnswerEveryInterfaceOfTheChainWithOneIdentity) {
  // The live count covers the whole process, so the tests compare it with a starting value instead
  // of zero.
  const LONG liveBefore = ComponentModule::LiveObjectCount();
  ComPtr<ITestWidget2> widget = MakeObject<Widget>();
  EXPECT_EQ(ComponentModule::LiveObjectCount(), liveBefore + 1);

  ComPtr<ITestWidget> base;
  ASSERT_EQ(widget.As(base.Put()), S_OK);
  EXPECT_EQ(static_cast<void*>(base.Get()), static_cast<void*>(widget.Get()));
  ComPtr<ITestGadget> gadget;
  ASSERT_EQ(widget.As(gadget.Put()), S_OK);

  // COM identity: IUnknown queried through different interfaces of one object must give the same
  // pointer, even where the interface pointers themselves differ.
  ComPtr<IUnknown> unknownA;
  ComPtr<IUnknown> unknownB;
  ASSERT_EQ(widget.As(unknownA.Put()), S_OK);
  ASSERT_EQ(gadget.As(unknownB.Put()), S_OK);
  EXPECT_EQ(unknownA.Get(), unknownB.Get());

  // The preset value 1 shows that a failed query overwrites the out pointer with null.
  void* none = reinterpret_cast<void*>(1);
  EXPECT_EQ(widget->QueryInterface(IID_IClassFactory, &none), E_NOINTERFACE);
  EXPECT_EQ(none, nullptr);
  EXPECT_EQ(widget->QueryInterface(IID_ITestWidget, nullptr), E_POINTER);

  widget = nullptr;
  base = nullptr;
  gadget = nullptr;
  unknownA = nullptr;
  unknownB = nullptr;
  EXPECT_EQ(ComponentModule::LiveObjectCount(), liveBefore);
  EXPECT_EQ(Widget::s_live, 0);
}

// The widget's interface methods forward reference counting and queries to the outer object. Only
// the non-delegating unknown controls the widget's own lifetime, so that is the pointer handed to
// the outer object.
TEST(Unknown, AggregatedObjectDelegatesToTheOuterUnknown) {
  Outer outer;
  IUnknown* inner = nullptr;
  {
    auto* widget = new Widget(&outer);
    inner = widget->NonDelegatingUnknown();
  }
  outer.SetInner(inner);

  ITestWidget* widget = nullptr;
  ASSERT_EQ(inner->QueryInterface(IID_ITestWidget, reinterpret_cast<void**>(&widget)), S_OK);
  EXPECT_EQ(outer.Count(), 2u);  // the reference went to the outer object
  ComPtr<IUnknown> identity;
  ASSERT_EQ(widget->QueryInterface(IID_IUnknown, identity.PutVoid()), S_OK);
  EXPECT_EQ(identity.Get(), static_cast<IUnknown*>(&outer));
  // Both identity and widget hold references on the outer object, so both must go before its count
  // is back at 1.
  identity = nullptr;
  widget->Release();
  EXPECT_EQ(outer.Count(), 1u);

  // The inner unknown itself answers IUnknown with itself.
  IUnknown* self = nullptr;
  // This reference counts on the widget itself, not on the outer object. After it is released, one
  // reference is left from creation, and releasing that destroys the widget.
  ASSERT_EQ(inner->QueryInterface(IID_IUnknown, reinterpret_cast<void**>(&self)), S_OK);
  EXPECT_EQ(self, inner);
  self->Release();
  EXPECT_EQ(inner->Release(), 0u);
  EXPECT_EQ(Widget::s_live, 0);
}

TEST(Unknown, ErrorInfoTearOffOnlyForClassesWithAnErrorSource) {
  ComPtr<ITestGadget> plain = MakeObject<NameWidget>();
  ComPtr<ISupportErrorInfo> none;
  EXPECT_EQ(plain.As(none.Put()), E_NOINTERFACE);
  EXPECT_EQ(none.Get(), nullptr);

  ComPtr<ITestGadget> sourced = MakeObject<ConnectionWidget>();
  ComPtr<ISupportErrorInfo> first;
  ComPtr<ISupportErrorInfo> second;
  ASSERT_EQ(sourced.As(first.Put()), S_OK);
  ASSERT_EQ(sourced.As(second.Put()), S_OK);
  // Each query creates a new tear-off, so two queries give different pointers. Callers must not
  // compare tear-off pointers to test identity.
  EXPECT_NE(first.Get(), second.Get());
  EXPECT_EQ(first->InterfaceSupportsErrorInfo(IID_IClassFactory), S_OK);

  // A tear-off keeps its owner alive and answers what the owner answers.
  const LONG live = ComponentModule::LiveObjectCount();
  sourced = nullptr;
  EXPECT_EQ(ComponentModule::LiveObjectCount(), live);
  ComPtr<IUnknown> owner;
  ASSERT_EQ(first->QueryInterface(IID_IUnknown, owner.PutVoid()), S_OK);
  // Asked for IUnknown, the tear-off passes the query to its owner, so the answer is the owner's
  // identity and not the tear-off's address.
  EXPECT_NE(static_cast<void*>(owner.Get()), static_cast<void*>(first.Get()));
  ComPtr<ITestGadget> again;
  EXPECT_EQ(second->QueryInterface(IID_ITestGadget, again.PutVoid()), S_OK);
  owner = nullptr;
  again = nullptr;
  first = nullptr;
  second = nullptr;
  // The count drops by one although two tear-offs went too: only the owner is counted as a live
  // object.
  EXPECT_EQ(ComponentModule::LiveObjectCount(), live - 1);
}

TEST(Unknown, ClassIdTearOffGivesTheClassId) {
  ComPtr<ITestGadget> object = MakeObject<ConnectionWidget>();
  ComPtr<IClassID> classId;
  ASSERT_EQ(object.As(classId.Put()), S_OK);
  CLSID clsid = CLSID_NULL;
  ASSERT_EQ(classId->GetClassID(&clsid), S_OK);
  EXPECT_EQ(clsid, CLSID_LTVServerConnection);
  EXPECT_EQ(classId->GetClassID(nullptr), E_POINTER);
  EXPECT_EQ(classId->GetProgID(nullptr), E_POINTER);

  // A class without a CLSID writes nothing.
  ComPtr<ITestWidget2> widget = MakeObject<Widget>();
  ComPtr<IClassID> widgetId;
  ASSERT_EQ(widget.As(widgetId.Put()), S_OK);
  // Presetting another class's id makes the missing write visible. GetClassID still returns S_OK
  // here, so success alone does not tell a caller that the id was filled in.
  CLSID untouched = CLSID_LTVConnectionCache;
  EXPECT_EQ(widgetId->GetClassID(&untouched), S_OK);
  EXPECT_EQ(untouched, CLSID_LTVConnectionCache);
}

// The two flags choose the widget class, with both false meaning the connection class. The
// expected source and help file texts include literal quotation marks.
struct ErrorCase {
  const char* name;
  bool factory;
  bool catalog;
  const char16_t* source;
  const char16_t* helpFile;
};

TEST(Unknown, ReportErrorFillsSourceHelpFileGuidAndDescription) {
  const ErrorCase cases[] = {
      {"connection", false, false, u"\"quorOrbClient.LTVServerConnection\"", u"\"\""},
      {"factory", true, false, u"\"quor.LTVServerConnectionFactory\"", u"\"OrbClient.hlp\""},
      {"catalog", false, true, u"\"quorOrbClient.ServiceCatalogProxy\"", u"\"WebServices.hlp\""},
  };
  for (const ErrorCase& c : cases) {
    SCOPED_TRACE(c.name);
    ComPtr<ITestGadget> object = c.factory   ? MakeObject<FactoryWidget>()
                                 : c.catalog ? MakeObject<CatalogWidget>()
                                             : MakeObject<ConnectionWidget>();
    // A null text makes Fail load the description from the string table by id, here 40. Fail hands
    // back the HRESULT it was given, so a method can return its result directly.
    EXPECT_EQ(object->Fail(E_INVALIDARG, 40, nullptr), E_INVALIDARG);
    ComPtr<IErrorInfo> info = TakeErrorInfo();
    ASSERT_TRUE(info);
    EXPECT_EQ(Text(&IErrorInfo::GetSource, info.Get()), c.source);
    EXPECT_EQ(Text(&IErrorInfo::GetHelpFile, info.Get()), c.helpFile);
    EXPECT_EQ(Text(&IErrorInfo::GetDescription, info.Get()), u"Invalid URL.");
    GUID guid = GUID_NULL;
    ASSERT_EQ(info->GetGUID(&guid), S_OK);
    EXPECT_EQ(guid, IID_ITestGadget);
    // The preset 7 proves that a zero help context is written, not merely left over.
    DWORD context = 7;
    ASSERT_EQ(info->GetHelpContext(&context), S_OK);
    EXPECT_EQ(context, 0u);
  }
}

TEST(Unknown, MissingResourceStringLeavesTheEarlierErrorObject) {
  ComPtr<ITestGadget> object = MakeObject<ConnectionWidget>();
  EXPECT_EQ(object->Fail(E_FAIL, 0, u"first"), E_FAIL);
  // Id 9999 has no string, so no new error object is installed, yet the caller still gets the new
  // result code. The description read below therefore belongs to the first failure.
  EXPECT_EQ(object->Fail(E_ACCESSDENIED, 9999, nullptr), E_ACCESSDENIED);
  ComPtr<IErrorInfo> info = TakeErrorInfo();
  ASSERT_TRUE(info);
  EXPECT_EQ(Text(&IErrorInfo::GetDescription, info.Get()), u"first");
}

// Empty text is not treated like null: it skips the string table and installs an error object
// whose description is empty. This class has no error source, so the source is empty as well.
TEST(Unknown, EmptyTextInstallsAnEmptyDescriptionAndNoSourceForPlainClasses) {
  ComPtr<ITestGadget> object = MakeObject<NameWidget>();
  EXPECT_EQ(object->Fail(E_FAIL, 0, u""), E_FAIL);
  ComPtr<IErrorInfo> info = TakeErrorInfo();
  ASSERT_TRUE(info);
  EXPECT_EQ(Text(&IErrorInfo::GetDescription, info.Get()), u"");
  Bstr source;
  ASSERT_EQ(info->GetSource(source.Put()), S_OK);
  EXPECT_EQ(source.Length(), 0u);
}

TEST(Unknown, ProgramResultTextsComeFromTheStringTable) {
  const std::pair<UINT, const char16_t*> strings[] = {
      {15, u"Cancel was clicked on connection credential dialog."},
      {13, u"Insecure (non-https) Token Service URL."},
      {14, u"Did not connect due to insecure (non-https) Token Service URL."},
      {25, u"The connection URL is being redirected."},
      {27, u"The file to upload is larger than the maximum upload size defined by the service."},
  };
  ComPtr<ITestGadget> object = MakeObject<ConnectionWidget>();
  for (const auto& [id, text] : strings) {
    SCOPED_TRACE(id);
    object->Fail(E_FAIL, id, nullptr);
    // Taking the error object in each round empties the slot, so an id without a string fails the
    // next assertion instead of showing the previous round's text.
    ComPtr<IErrorInfo> info = TakeErrorInfo();
    ASSERT_TRUE(info);
    EXPECT_EQ(Text(&IErrorInfo::GetDescription, info.Get()), text);
  }
}

// A destructor that queries its own object must not destroy it a second time.
class SelfQuerying final : public ComObject<SelfQuerying, ITestWidget> {
 public:
  static constexpr const OLECHAR* kClassName = u"SelfQuerying";
  explicit SelfQuerying(IUnknown* outer = nullptr) : ComObject(outer) {}
  HRESULT get_Value(LONG*) override { return E_NOTIMPL; }
  HRESULT put_Value(LONG) override { return E_NOTIMPL; }

 private:
  // The count has already reached zero when this runs. The query raises it and the smart pointer
  // lowers it again at the end of the body, which would start a second destruction if the base did
  // not guard against it.
  ~SelfQuerying() override {
    ComPtr<ITestWidget> self;
    QueryInterface(IID_ITestWidget, self.PutVoid());
  }
};

TEST(Unknown, DestructorThatQueriesItselfDestroysOnce) {
  const LONG live = ComponentModule::LiveObjectCount();
  ComPtr<ITestWidget> object = MakeObject<SelfQuerying>();
  object = nullptr;
  // A second destruction would take the count below its starting value, if it did not crash first.
  EXPECT_EQ(ComponentModule::LiveObjectCount(), live);
}

}  // namespace
}  // namespace ltv::test
