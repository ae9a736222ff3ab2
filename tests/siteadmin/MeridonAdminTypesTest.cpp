// The site's service types, extension types and custom extension types, read into value objects
// with their defaults, the elements left out or refused, and the kept answers.
#include <string>
#include <vector>

#include "LTVClient/model/IEnumServerObjectExtensionType.h"
#include "LTVClient/model/IEnumServerObjectType.h"
#include "LTVClient/model/IServerObjectExtensionType3.h"
#include "LTVClient/model/IServerObjectType4.h"
#include "LTVClient/model/IServerObjectTypeImpl.h"
#include "SiteAdminTestSupport.h"

namespace ltv::test {
namespace {

// Reads service types, extension types and custom extension types through the administration
// object and compares the value objects, the result codes and the requests the site received. A
// test asks for a list, walks the enumerator while Next answers S_OK, and then counts the recorded
// requests. A test that needs another answer from the site sets it before its first read, because
// a successful answer is kept and later reads use it. The last test works on an administration
// object that was never bound.
class MeridonTypesTest : public SiteAdminTest {};

// A null set, a failed lookup and a value that is not a string all end as "(none)", so a test can
// expect absence with a plain text comparison. A property held as a number would read as "(none)"
// too.
std::string PropertyText(IPropertySet* set, const char16_t* name) {
  Variant value;
  if (!set || FAILED(set->GetProperty(Bstr(name).Get(), value.Put())) || value.vt != VT_BSTR) {
    return "(none)";
  }
  return Utf8(value.bstrVal);
}

// Starts at -1 so that a null set cannot pass for an empty one, which counts 0.
LONG PropertyCount(IPropertySet* set) {
  LONG count = -1;
  if (set) set->get_Count(&count);
  return count;
}

TEST_F(MeridonTypesTest, ServiceTypesWithTheirDefaultsAndNoPrivateOnes) {
  ComPtr<IEnumServerObjectType> types;
  ASSERT_EQ(m_sixth->GetServerObjectTypes(types.Put()), S_OK);
  std::vector<ComPtr<IServerObjectType4>> read;
  ComPtr<IServerObjectType> type;
  while (types->Next(type.Put()) == S_OK) read.push_back(type.TryAs<IServerObjectType4>());
  ASSERT_EQ(read.size(), 2u);  // the private type is not listed

  Bstr name, display, description, clsid, factory;
  // Neither value can be mistaken for an expected one, so an output that was never written shows
  // up in the comparisons below.
  LONG isolation = -1, limit = -1;
  read[0]->get_Name(name.Put());
  read[0]->get_DisplayName(display.Put());
  read[0]->get_Description(description.Put());
  read[0]->get_CLSID(clsid.Put());
  read[0]->get_Isolation(&isolation);
  read[0]->get_ConfigurationsLimit(&limit);
  read[0].TryAs<IServerObjectTypeImpl>()->get_CfgFactoryProgID(factory.Put());
  EXPECT_EQ(Utf8(name.Get()), "MapServer");
  EXPECT_EQ(Utf8(display.Get()), "Map Service");
  EXPECT_EQ(Utf8(description.Get()), "Maps");
  EXPECT_EQ(Utf8(clsid.Get()), "{map}");
  EXPECT_EQ(Utf8(factory.Get()), "quor.MapFactory");
  EXPECT_EQ(isolation, 1);
  EXPECT_EQ(limit, 50);
  ComPtr<IPropertySet> info;
  read[0]->get_Info(info.Put());
  EXPECT_EQ(PropertyText(info.Get(), u"DefaultWebCapabilities"), "Map,Query,Data");

  // The object factory's class id replaces the class id; without "Info" the set is empty.
  read[1]->get_CLSID(clsid.Put());
  read[1]->get_Isolation(&isolation);
  EXPECT_EQ(Utf8(clsid.Get()), "{gp-factory}*");
  EXPECT_EQ(isolation, 0);
  read[1]->get_Info(info.Put());
  // 0 and not -1 means that a set was handed out although the type has no "Info"; PropertyCount
  // answers -1 for a null set.
  EXPECT_EQ(PropertyCount(info.Get()), 0);

  const auto requests = Requests();
  // Both types and all their properties came from a single GET, so reading a value object sends
  // nothing.
  ASSERT_EQ(requests.size(), 1u);
  EXPECT_EQ(requests[0].method, "GET");
  EXPECT_EQ(requests[0].path, Admin("/services/types/"));
  EXPECT_EQ(FieldsOf(requests[0]), std::vector<std::string>{"f=json"});

  // A second read comes from the kept answer, into objects of its own.
  ComPtr<IEnumServerObjectType> again;
  ASSERT_EQ(m_sixth->GetServerObjectTypes(again.Put()), S_OK);
  ASSERT_EQ(again->Next(type.Put()), S_OK);
  // The cast brings both pointers to the same interface before the addresses are compared. The
  // vector still holds the first object, so its address cannot have been reused for the new one.
  EXPECT_NE(static_cast<IServerObjectType*>(read[0].Get()), type.Get());
  type->get_Name(name.Put());
  EXPECT_EQ(Utf8(name.Get()), "MapServer");
  EXPECT_EQ(Requests().size(), 1u);
}

TEST_F(MeridonTypesTest, ServiceTypeElementsThatAreNotObjectsFailTheList) {
  // The number 3 spoils the whole list although "A" and "B" before it are well formed: the call
  // fails and hands out no partial enumerator.
  Services().SetServiceTypes(R"({"types":[{"Name":"A"},{"Name":"B"},3]})");
  ComPtr<IEnumServerObjectType> types;
  EXPECT_EQ(m_sixth->GetServerObjectTypes(types.Put()), E_FAIL);
  EXPECT_FALSE(types);
  EXPECT_EQ(TakeThreadError().description, u"The site's answer does not have the expected form.");
  EXPECT_EQ(m_sixth->GetServerObjectTypes(nullptr), E_FAIL);
}

TEST_F(MeridonTypesTest, ServiceTypeNamesThatCannotGoIntoAPathAreLeftOut) {
  // The type's name becomes a path segment when its extensions are read, as in
  // "/services/types/MapServer/extensions/". ".." and "a/b" would change that path, so these two
  // are dropped and one of three remains, while the call still succeeds.
  Services().SetServiceTypes(
      R"({"types":[{"Name":".."},{"Name":"a/b"},{"Name":"MapServer","Isolation":"LOW"}]})");
  ComPtr<IEnumServerObjectType> types;
  ASSERT_EQ(m_sixth->GetServerObjectTypes(types.Put()), S_OK);
  LONG count = 0;
  types->Count(&count);
  EXPECT_EQ(count, 1);
}

TEST_F(MeridonTypesTest, ExtensionTypesOfAServiceType) {
  ComPtr<IEnumServerObjectExtensionType> types;
  ASSERT_EQ(m_sixth->GetExtensionTypes(Bstr(u"MapServer").Get(), types.Put()), S_OK);
  ComPtr<IServerObjectExtensionType> first, second;
  ASSERT_EQ(types->Next(first.Put()), S_OK);
  ASSERT_EQ(types->Next(second.Put()), S_OK);
  ComPtr<IServerObjectExtensionType3> feature = first.TryAs<IServerObjectExtensionType3>();
  Bstr name, progId;
  feature->get_Name(name.Put());
  feature->get_ProgID(progId.Put());
  EXPECT_EQ(Utf8(name.Get()), "FeatureServer");
  EXPECT_EQ(Utf8(progId.Get()), "quor.FeatureServer");
  ComPtr<IPropertySet> info, properties;
  feature->get_Info(info.Put());
  feature->get_Properties(properties.Put());
  EXPECT_EQ(PropertyText(info.Get(), u"DefaultWebCapabilities"), "Query,Create");
  EXPECT_EQ(PropertyText(properties.Get(), u"maxRecordCount"), "1000");
  // Without "Info" or "Properties" the extension type gets no set from the answer.
  ComPtr<IServerObjectExtensionType3> kml = second.TryAs<IServerObjectExtensionType3>();
  kml->get_Name(name.Put());
  EXPECT_EQ(Utf8(name.Get()), "KmlServer");
  kml->get_Properties(properties.Put());
  EXPECT_EQ(PropertyText(properties.Get(), u"maxRecordCount"), "(none)");

  // Answers are kept for each service type: GPServer needs a request of its own, but the second
  // MapServer read sends none, so three calls leave two paths.
  ASSERT_EQ(m_sixth->GetExtensionTypes(Bstr(u"GPServer").Get(), types.Put()), S_OK);
  ASSERT_EQ(m_sixth->GetExtensionTypes(Bstr(u"MapServer").Get(), types.Put()), S_OK);
  std::vector<std::string> paths;
  for (const auto& request : Requests()) paths.push_back(request.path);
  EXPECT_EQ(paths, (std::vector<std::string>{Admin("/services/types/MapServer/extensions/"),
                                             Admin("/services/types/GPServer/extensions/")}));
  // An empty or null name answers E_FAIL and an unusable one E_INVALIDARG. All three are turned
  // down before sending, so the count below stays at 2.
  EXPECT_EQ(m_sixth->GetExtensionTypes(Bstr(u"").Get(), types.Put()), E_FAIL);
  EXPECT_EQ(m_sixth->GetExtensionTypes(nullptr, types.Put()), E_FAIL);
  EXPECT_EQ(m_sixth->GetExtensionTypes(Bstr(u"..").Get(), types.Put()), E_INVALIDARG);
  EXPECT_EQ(Requests().size(), 2u);
}

TEST_F(MeridonTypesTest, CustomExtensionTypesOfEveryListInTheAnswer) {
  // Elements that are not objects are skipped here, not refused as in the service type list. The 4
  // is passed over, "note" is no list and adds nothing, and the two arrays give LabelServer, Tiles
  // and ReportServer in the order of the answer.
  Services().SetCustomExtensionTypes(
      R"({"MapServer":[{"Name":"LabelServer"},4,{"Name":"Tiles"}],"note":"x","GPServer":[{"Name":"ReportServer"}]})");
  ComPtr<IEnumServerObjectExtensionType> types;
  ASSERT_EQ(m_admin->GetCustomExtensionTypes(types.Put()), S_OK);
  std::vector<std::string> names;
  ComPtr<IServerObjectExtensionType> type;
  while (types->Next(type.Put()) == S_OK) {
    Bstr name;
    type->get_Name(name.Put());
    names.push_back(Utf8(name.Get()));
  }
  EXPECT_EQ(names, (std::vector<std::string>{"LabelServer", "Tiles", "ReportServer"}));
  const auto requests = Requests();
  ASSERT_EQ(requests.size(), 1u);
  EXPECT_EQ(requests[0].path, Admin("/services/types/extensions/"));
  EXPECT_EQ(m_admin->GetCustomExtensionTypes(nullptr), E_POINTER);
}

TEST(MeridonTypesUnbound, ReadsFailWithoutARequester) {
  // Created by class id only, with no BindConnection, so there is no requester to send through.
  ComPtr<IServerObjectAdmin6> admin =
      CreateByClsid<IServerObjectAdmin6>(CLSID_MeridonServerObjectAdmin);
  ComPtr<IEnumServerObjectType> types;
  EXPECT_EQ(admin->GetServerObjectTypes(types.Put()), E_FAIL);
  ComPtr<IEnumServerObjectExtensionType> extensions;
  EXPECT_EQ(admin->GetExtensionTypes(Bstr(u"MapServer").Get(), extensions.Put()), E_FAIL);
  ComPtr<IEnumBSTR> folders;
  // A null folder is accepted by a bound administration, so this failure comes from the missing
  // connection and not from the argument.
  EXPECT_EQ(admin->GetFolders(nullptr, folders.Put()), E_FAIL);
  EXPECT_EQ(admin->CreateFolder(Bstr(u"a").Get()), E_FAIL);
}

}  // namespace
}  // namespace ltv::test
