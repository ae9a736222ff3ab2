// The portal's value objects: the hosted service's configuration with its name rules, Clone and
// Assign sharing, the list entry, the helper server and service infos, and the list enumerators.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "LTVClient/Clsids.h"
#include "LTVClient/connection/ILTVServerConnectionName2.h"
#include "LTVClient/connection/ILTVServerObjectName2.h"
#include "LTVClient/model/ILHBServerObjectConfiguration.h"
#include "LTVClient/model/ILHBServerObjectConfigurationImpl.h"
#include "LTVClient/model/ILHBServerObjectConfigurationInfo.h"
#include "LTVClient/model/IServerObjectConfiguration3.h"
#include "LTVClient/model/IServerObjectConfigurationInfo.h"
#include "LTVClient/model/IServerObjectConfigurationStatus.h"
#include "LTVClient/portal/ILHBEnumPortalHelperServiceInfo.h"
#include "LTVClient/portal/ILHBFederatedServerInfo.h"
#include "LTVClient/portal/ILHBGroupInfo.h"
#include "LTVClient/portal/ILHBPortalHelperServerInfo.h"
#include "LTVClient/portal/ILHBPortalHelperServiceInfo.h"
#include "LTVClient/portal/ILHBSharingOptions.h"
#include "frame/EnumeratorFamilies.h"
#include "frame/Variant.h"
#include "tests/model/ValueTestSupport.h"

namespace ltv::test {
namespace {

using Configuration = ComPtr<ILHBServerObjectConfiguration>;

// Exercises the portal's value objects through the several interfaces they answer. A configuration
// is written partly through its portal interface and partly through the general one, and both
// views reach the same object. The Clone and Assign cases tell shared property sets from copied
// ones by changing a set through one holder and reading it through another. The list entry, the
// helper server and service, and the enumerator follow, where comparing pointers shows whether a
// getter hands out the stored object, a cached one or nothing.
Configuration NewConfiguration() {
  Configuration made =
      CreateByClsid<ILHBServerObjectConfiguration>(CLSID_LHBServerObjectConfiguration);
  EXPECT_TRUE(made);
  return made;
}

// The returned pointer holds its own reference to the object, so a test can pass a temporary
// configuration and go on using the result.
ComPtr<IServerObjectConfiguration2> Contract(const Configuration& configuration) {
  return configuration.TryAs<IServerObjectConfiguration2>();
}

// Makes a set with a single text property, so that a later change of that one value is enough to
// show who shares the set.
ComPtr<IPropertySet> SetWith(const char16_t* name, const char16_t* value) {
  ComPtr<IPropertySet> set;
  EXPECT_EQ(BqCreateInstance(CLSID_PropertySet, set.Put()), S_OK);
  EXPECT_EQ(set->SetProperty(Bstr(name).Get(), Variant::FromString(value)), S_OK);
  return set;
}

std::u16string Property(IPropertySet* set, const char16_t* name) {
  Variant value;
  if (!set || FAILED(set->GetProperty(Bstr(name).Get(), value.Put())) || value.vt != VT_BSTR) {
    return u"<none>";
  }
  return std::u16string(value.bstrVal, SysStringLen(value.bstrVal));
}

std::vector<std::u16string> Names(IStringList* list) {
  std::vector<std::u16string> names;
  LONG count = 0;
  EXPECT_EQ(list->Count(&count), S_OK);
  for (LONG i = 0; i < count; ++i) {
    Bstr text;
    EXPECT_EQ(list->Element(i, text.Put()), S_OK);
    names.emplace_back(text.View());
  }
  return names;
}

// The object answers the second configuration interface but not the third. Even within the second,
// members with no meaning for it, such as the description, the instance limits and saving to a
// file, report E_NOTIMPL.
TEST(LHBServerObjectConfiguration, NewConfigurationCarriesOnlyItsContract) {
  Configuration configuration = NewConfiguration();
  ComPtr<IServerObjectConfiguration2> contract = Contract(configuration);
  ASSERT_TRUE(contract);
  Bstr text;
  LONG value = 0;
  EXPECT_EQ(contract->get_Description(text.Put()), E_NOTIMPL);
  EXPECT_EQ(contract->get_MinInstances(&value), E_NOTIMPL);
  EXPECT_EQ(contract->SaveToFile(Bstr(u"x").Get()), E_NOTIMPL);
  EXPECT_FALSE(configuration.TryAs<IServerObjectConfiguration3>());
  // Properties and Info start differently though both getters succeed: Properties gives a null
  // pointer until one is put, while Info gives an empty set at once.
  ComPtr<IPropertySet> set;
  EXPECT_EQ(contract->get_Properties(set.Put()), S_OK);
  EXPECT_FALSE(set);
  EXPECT_EQ(contract->get_Info(set.Put()), S_OK);
  ASSERT_TRUE(set);
  // Starting at -1 makes sure the 0 was written by get_Count and is not just left over.
  LONG count = -1;
  EXPECT_EQ(set->get_Count(&count), S_OK);
  EXPECT_EQ(count, 0);
  EXPECT_EQ(configuration->get_AuxValue(&value), S_OK);
  // A new configuration starts with the auxiliary value 2; the Clone case relies on this number.
  EXPECT_EQ(value, 2);
  ComPtr<IStringList> names;
  ASSERT_EQ(configuration->get_ExtensionNames(names.Put()), S_OK);
  EXPECT_TRUE(Names(names.Get()).empty());
}

TEST(LHBServerObjectConfiguration, NamesHoldOneTo120Characters) {
  ComPtr<IServerObjectConfiguration2> contract = Contract(NewConfiguration());
  // The limit is inclusive: 120 characters pass, 121 and an empty name are refused with
  // E_INVALIDARG. A null pointer is told apart from an empty text and gives E_POINTER.
  const std::u16string longest(120, u'n');
  EXPECT_EQ(contract->put_Name(Bstr(longest).Get()), S_OK);
  EXPECT_EQ(contract->put_Name(Bstr(longest + u"n").Get()), E_INVALIDARG);
  EXPECT_EQ(contract->put_Name(Bstr(u"").Get()), E_INVALIDARG);
  EXPECT_EQ(contract->put_TypeName(nullptr), E_POINTER);
  Bstr text;
  EXPECT_EQ(contract->get_Name(text.Put()), S_OK);
  // The refused names left the last good one in place.
  EXPECT_EQ(text.View(), longest);
  // Starts as true so that the false below shows the out value being cleared even though the call
  // fails.
  VARIANT_BOOL enabled = VARIANT_TRUE;
  EXPECT_EQ(contract->GetExtensionEnabled(Bstr(u"").Get(), &enabled), E_FAIL);
  EXPECT_EQ(enabled, VARIANT_FALSE);
  // A null out pointer gives E_INVALIDARG here, not the E_POINTER that a null name gets.
  EXPECT_EQ(contract->GetExtensionEnabled(Bstr(u"KmlServer").Get(), nullptr), E_INVALIDARG);
}

// The source is filled with values of each kind before cloning, because the copy treats them
// differently: texts and extensions carry over, while Properties, the auxiliary value and the item
// JSON go back to their starting state.
TEST(LHBServerObjectConfiguration, CloneSharesExtensionSetsAndCopiesInfo) {
  Configuration source = NewConfiguration();
  ComPtr<IServerObjectConfiguration2> contract = Contract(source);
  ASSERT_EQ(contract->put_Name(Bstr(u"Roads").Get()), S_OK);
  ASSERT_EQ(source->put_ServiceURL(Bstr(u"https://p/Roads/FeatureServer").Get()), S_OK);
  ASSERT_EQ(source->put_Owner(Bstr(u"ann").Get()), S_OK);
  // 7 differs from the starting 2, so reading 2 from the copy shows that Clone does not carry this
  // value.
  ASSERT_EQ(source->put_AuxValue(7), S_OK);
  ASSERT_EQ(contract->put_Properties(SetWith(u"p", u"1").Get()), S_OK);
  ASSERT_EQ(contract->put_Info(SetWith(u"i", u"1").Get()), S_OK);
  ComPtr<IPropertySet> extension = SetWith(u"e", u"1");
  ASSERT_EQ(contract->SetExtensionProperties(Bstr(u"KmlServer").Get(), extension.Get()), S_OK);
  // The flag is passed as a number, and -1 is the value of VARIANT_TRUE.
  ASSERT_EQ(contract->SetExtensionEnabled(Bstr(u"KmlServer").Get(), -1), S_OK);
  ComPtr<IJsonObject> item;
  ASSERT_EQ(BqCreateInstance(CLSID_JsonObject, item.Put()), S_OK);
  ASSERT_EQ(source.TryAs<ILHBServerObjectConfigurationImpl>()->putref_ItemJSON(item.Get()), S_OK);

  ComPtr<IClone> cloned;
  ASSERT_EQ(source.TryAs<IClone>()->Clone(cloned.Put()), S_OK);
  Configuration copy = cloned.TryAs<ILHBServerObjectConfiguration>();
  ASSERT_TRUE(copy);
  ComPtr<IServerObjectConfiguration2> copyContract = Contract(copy);
  Bstr text;
  EXPECT_EQ(copyContract->get_TypeName(text.Put()), S_OK);
  EXPECT_EQ(text.View(), u"");
  EXPECT_EQ(copy->get_ServiceURL(text.Put()), S_OK);
  EXPECT_EQ(text.View(), u"https://p/Roads/FeatureServer");
  ComPtr<IPropertySet> set;
  EXPECT_EQ(copyContract->get_Properties(set.Put()), S_OK);
  // The source does have a Properties set, holding "p"; the copy begins with none, as a new
  // configuration does.
  EXPECT_FALSE(set);
  LONG aux = 0;
  EXPECT_EQ(copy->get_AuxValue(&aux), S_OK);
  EXPECT_EQ(aux, 2);
  ComPtr<IJsonObject> copiedItem;
  EXPECT_EQ(copy.TryAs<ILHBServerObjectConfigurationImpl>()->get_ItemJSON(copiedItem.Put()), S_OK);
  EXPECT_FALSE(copiedItem);
  // The extension set is shared; the information set is a copy.
  ASSERT_EQ(copyContract->GetExtensionProperties(Bstr(u"KmlServer").Get(), set.Put()), S_OK);
  // The change made through the copy's set shows up in `extension`, the pointer first given to the
  // source. So neither SetExtensionProperties nor Clone duplicated the set, and writing to it
  // through one configuration affects the other.
  ASSERT_EQ(set->SetProperty(Bstr(u"e").Get(), Variant::FromString(u"2")), S_OK);
  EXPECT_EQ(Property(extension.Get(), u"e"), u"2");
  ASSERT_EQ(copyContract->get_Info(set.Put()), S_OK);
  ASSERT_EQ(set->SetProperty(Bstr(u"i").Get(), Variant::FromString(u"2")), S_OK);
  ComPtr<IPropertySet> sourceInfo;
  ASSERT_EQ(contract->get_Info(sourceInfo.Put()), S_OK);
  EXPECT_EQ(Property(sourceInfo.Get(), u"i"), u"1");
  // Starts as false, so the true below has to come from the enabled state that Clone took over.
  VARIANT_BOOL enabled = VARIANT_FALSE;
  EXPECT_EQ(copyContract->GetExtensionEnabled(Bstr(u"KmlServer").Get(), &enabled), S_OK);
  EXPECT_EQ(enabled, VARIANT_TRUE);
}

// Assign follows other rules than Clone. The source has extensions A and B, the target knows B
// alone, so the result shows both what is refreshed and what is not brought in.
TEST(LHBServerObjectConfiguration, AssignRefreshesOnlyItsOwnExtensions) {
  Configuration source = NewConfiguration();
  ComPtr<IServerObjectConfiguration2> from = Contract(source);
  ASSERT_EQ(from->put_Name(Bstr(u"Roads").Get()), S_OK);
  ASSERT_EQ(source->put_ItemID(Bstr(u"abc").Get()), S_OK);
  ASSERT_EQ(from->SetExtensionProperties(Bstr(u"A").Get(), SetWith(u"a", u"src").Get()), S_OK);
  ASSERT_EQ(from->SetExtensionEnabled(Bstr(u"A").Get(), -1), S_OK);
  ASSERT_EQ(from->SetExtensionProperties(Bstr(u"B").Get(), SetWith(u"b", u"src").Get()), S_OK);
  ASSERT_EQ(from->SetExtensionEnabled(Bstr(u"B").Get(), -1), S_OK);

  Configuration target = NewConfiguration();
  ComPtr<IServerObjectConfiguration2> to = Contract(target);
  // Keeping our own pointer to the target's set makes it possible to see whether Assign writes
  // into that set or swaps it for another.
  ComPtr<IPropertySet> ours = SetWith(u"b", u"mine");
  ASSERT_EQ(to->SetExtensionProperties(Bstr(u"B").Get(), ours.Get()), S_OK);
  ASSERT_EQ(to->SetExtensionEnabled(Bstr(u"B").Get(), 0), S_OK);
  ASSERT_EQ(target->put_AuxValue(9), S_OK);
  ASSERT_EQ(target.TryAs<IClone>()->Assign(source.TryAs<IClone>().Get()), S_OK);

  Bstr text;
  EXPECT_EQ(target->get_ItemID(text.Put()), S_OK);
  EXPECT_EQ(text.View(), u"abc");
  // The source's value landed in the very set the target already held, so anyone else holding that
  // set sees the change as well.
  EXPECT_EQ(Property(ours.Get(), u"b"), u"src");
  VARIANT_BOOL enabled = VARIANT_FALSE;
  EXPECT_EQ(to->GetExtensionEnabled(Bstr(u"B").Get(), &enabled), S_OK);
  EXPECT_EQ(enabled, VARIANT_TRUE);
  ComPtr<IPropertySet> absent;
  // Extension A is not added to the target. Asking for an unknown extension gives S_FALSE, which a
  // FAILED check lets through, so callers have to look at the code itself or at the pointer.
  EXPECT_EQ(to->GetExtensionProperties(Bstr(u"A").Get(), absent.Put()), S_FALSE);
  LONG aux = 0;
  EXPECT_EQ(target->get_AuxValue(&aux), S_OK);
  // The target keeps its own 9; had Assign copied the value, this would read 2, the source's
  // untouched starting value.
  EXPECT_EQ(aux, 9);
  EXPECT_EQ(target.TryAs<IClone>()->Assign(nullptr), E_POINTER);
}

TEST(LHBServerObjectConfigurationInfo, FillsFromPortalAndSiteConfigurations) {
  // The same entry is filled twice, first from a portal configuration and then from a site one, so
  // what the second fill leaves alone can be seen. The 120 character name limit holds for it too.
  ComPtr<ILHBServerObjectConfigurationInfo> entry =
      CreateByClsid<ILHBServerObjectConfigurationInfo>(CLSID_LHBServerObjectConfigurationInfo);
  ASSERT_TRUE(entry);
  EXPECT_EQ(entry->put_Name(Bstr(std::u16string(121, u'x')).Get()), E_INVALIDARG);
  EXPECT_EQ(entry->InitFromConfiguration(nullptr), E_INVALIDARG);
  Configuration portal = NewConfiguration();
  ASSERT_EQ(Contract(portal)->put_Name(Bstr(u"Roads").Get()), S_OK);
  ASSERT_EQ(portal->put_ServiceURL(Bstr(u"https://p/Roads").Get()), S_OK);
  // The argument is passed as the general configuration interface, yet the entry still picks up
  // the service URL, which is set through the portal interface of the same object.
  ASSERT_EQ(entry->InitFromConfiguration(Contract(portal).Get()), S_OK);
  Bstr text;
  EXPECT_EQ(entry->get_URL(text.Put()), S_OK);
  EXPECT_EQ(text.View(), u"https://p/Roads");
  // A site configuration copies name and type and leaves the URL.
  ComPtr<IServerObjectConfiguration> site =
      CreateByClsid<IServerObjectConfiguration>(CLSID_MeridonServerObjectConfiguration);
  ASSERT_TRUE(site);
  ASSERT_EQ(site->put_Name(Bstr(u"Cities").Get()), S_OK);
  ASSERT_EQ(entry->InitFromConfiguration(site.Get()), S_OK);
  EXPECT_EQ(entry.TryAs<IServerObjectConfigurationInfo>()->get_Name(text.Put()), S_OK);
  EXPECT_EQ(text.View(), u"Cities");
  EXPECT_EQ(entry->get_URL(text.Put()), S_OK);
  EXPECT_EQ(text.View(), u"https://p/Roads");

  ComPtr<IServerObjectConfigurationStatus> status =
      CreateByClsid<IServerObjectConfigurationStatus>(CLSID_LHBServerObjectConfigurationStatus);
  ASSERT_TRUE(status);
  LONG value = -1;
  EXPECT_EQ(status->get_Status(&value), S_OK);
  EXPECT_EQ(value, 0);
}

TEST(LHBPortalValues, SimpleValuesStartEmptyAndStore) {
  ComPtr<ILHBSharingOptions> sharing = CreateByClsid<ILHBSharingOptions>(CLSID_LHBSharingOptions);
  ASSERT_TRUE(sharing);
  ComPtr<IStringList> groups;
  // The getter gives out the stored list and not a copy, so adding "g1" to it changes the sharing
  // options directly, and a second call returns the same pointer.
  ASSERT_EQ(sharing->get_SharedGroups(groups.Put()), S_OK);
  ASSERT_TRUE(groups);
  ASSERT_EQ(groups->Add(Bstr(u"g1").Get()), S_OK);
  ComPtr<IStringList> again;
  ASSERT_EQ(sharing->get_SharedGroups(again.Put()), S_OK);
  EXPECT_EQ(again.Get(), groups.Get());
  ComPtr<ILHBGroupInfo> group = CreateByClsid<ILHBGroupInfo>(CLSID_LHBGroupInfo);
  ASSERT_TRUE(group);
  // Starting from a junk text shows that the empty ID really replaces what the variable held.
  Bstr text(u"junk");
  EXPECT_EQ(group->get_ID(text.Put()), S_OK);
  EXPECT_EQ(text.View(), u"");
  // A null title is accepted here, unlike a null type name on the configuration.
  EXPECT_EQ(group->put_Title(nullptr), S_OK);
  EXPECT_EQ(group->get_IsViewOnly(nullptr), E_POINTER);
  ComPtr<ILHBFederatedServerInfo> server =
      CreateByClsid<ILHBFederatedServerInfo>(CLSID_LHBFederatedServerInfo);
  ASSERT_TRUE(server);
  ASSERT_EQ(server->put_AdminURL(Bstr(u"https://s/admin").Get()), S_OK);
  EXPECT_EQ(server->get_AdminURL(text.Put()), S_OK);
  EXPECT_EQ(text.View(), u"https://s/admin");
}

ComPtr<ILHBPortalHelperServiceInfo> HelperService(const char16_t* name) {
  ComPtr<ILHBPortalHelperServiceInfo> service =
      CreateByClsid<ILHBPortalHelperServiceInfo>(CLSID_LHBPortalHelperServiceInfo);
  EXPECT_TRUE(service);
  EXPECT_EQ(service->put_Name(Bstr(name).Get()), S_OK);
  return service;
}

// An enumerator covers the services present when it was requested. Three moments are compared:
// before any service was added, after the first, and after a second was added behind an open
// enumerator.
TEST(LHBPortalHelperServerInfo, ServicesAreASnapshot) {
  ComPtr<ILHBPortalHelperServerInfo> server =
      CreateByClsid<ILHBPortalHelperServerInfo>(CLSID_LHBPortalHelperServerInfo);
  ASSERT_TRUE(server);
  ComPtr<ILHBEnumPortalHelperServiceInfo> empty;
  ASSERT_EQ(server->get_Services(empty.Put()), S_OK);
  ComPtr<ILHBPortalHelperServiceInfo> item;
  // The end of the list is S_FALSE with a null item, not an error, and a list that was empty from
  // the start reports it on the first call.
  EXPECT_EQ(empty->Next(item.Put()), S_FALSE);
  EXPECT_FALSE(item);
  EXPECT_EQ(server->AddService(nullptr), E_POINTER);
  ComPtr<ILHBPortalHelperServiceInfo> geocode = HelperService(u"World");
  ASSERT_EQ(server->AddService(geocode.Get()), S_OK);
  ComPtr<ILHBEnumPortalHelperServiceInfo> services;
  ASSERT_EQ(server->get_Services(services.Put()), S_OK);
  // Added after `services` was taken, so that enumerator still ends after "World". The first one,
  // taken before either service, stays empty as well.
  ASSERT_EQ(server->AddService(HelperService(u"Later").Get()), S_OK);
  ASSERT_EQ(services->Next(item.Put()), S_OK);
  // The same pointer comes back, so the server keeps the added service itself and not a copy of
  // it.
  EXPECT_EQ(item.Get(), geocode.Get());
  EXPECT_EQ(services->Next(item.Put()), S_FALSE);
  EXPECT_EQ(empty->Next(item.Put()), S_FALSE);
}

TEST(LHBPortalHelperServiceInfo, MakesItsServerObjectNameOnceAndHandsCapabilitiesOver) {
  ComPtr<ILHBPortalHelperServiceInfo> service = HelperService(u"World");
  ComPtr<ILTVServerConnectionName2> connection =
      CreateByClsid<ILTVServerConnectionName2>(CLSID_LTVServerConnectionName);
  // The connection's URL property is what the server object name is built from, so the connection,
  // the type and the name all have to be in place before the first get_ServerObjectName.
  ComPtr<IPropertySet> set;
  ASSERT_EQ(BqCreateInstance(CLSID_PropertySet, set.Put()), S_OK);
  ASSERT_EQ(set->SetProperty(Bstr(u"URL").Get(), Variant::FromString(u"https://g/a/rest/services")),
            S_OK);
  ASSERT_EQ(connection->put_ConnectionProperties(set.Get()), S_OK);
  ASSERT_EQ(service->putref_ServerConnectionName(connection.Get()), S_OK);
  ASSERT_EQ(service->put_Type(Bstr(u"GeocodeServer").Get()), S_OK);
  ComPtr<ILTVServerObjectName> first;
  ASSERT_EQ(service->get_ServerObjectName(first.Put()), S_OK);
  ASSERT_TRUE(first);
  Bstr text;
  EXPECT_EQ(first->get_URL(text.Put()), S_OK);
  // The connection path /a/rest/services loses its rest part and gains the service name and type,
  // which gives /a/services/World/GeocodeServer.
  EXPECT_EQ(text.View(), u"https://g/a/services/World/GeocodeServer");
  // A URL set after the name was made has no effect on it: the first call builds the object, and
  // later calls return that same one.
  ASSERT_EQ(service->put_URL(Bstr(u"https://elsewhere/x").Get()), S_OK);
  ComPtr<ILTVServerObjectName> second;
  ASSERT_EQ(service->get_ServerObjectName(second.Put()), S_OK);
  EXPECT_EQ(second.Get(), first.Get());
  EXPECT_EQ(second->get_URL(text.Put()), S_OK);
  EXPECT_EQ(text.View(), u"https://g/a/services/World/GeocodeServer");

  ComPtr<IEnumBSTR> capabilities;
  ASSERT_EQ(service->get_Capabilities(capabilities.Put()), S_OK);
  // With no capabilities the call still succeeds and gives a null enumerator, so the pointer has
  // to be tested before use.
  EXPECT_FALSE(capabilities);
  ASSERT_EQ(service->AddCapability(Bstr(u"Geocode").Get()), S_OK);
  ASSERT_EQ(service->AddCapability(Bstr(u"Suggest").Get()), S_OK);
  ASSERT_EQ(service->get_Capabilities(capabilities.Put()), S_OK);
  ASSERT_TRUE(capabilities);
  EXPECT_EQ(Drain(capabilities.Get()), (std::vector<std::u16string>{u"Geocode", u"Suggest"}));
  // The first successful read took the capabilities out of the service, so a second one finds
  // nothing. A caller who needs them again has to keep what it was given.
  ASSERT_EQ(service->get_Capabilities(capabilities.Put()), S_OK);
  EXPECT_FALSE(capabilities);
}

TEST(LHBPortalValues, ListEnumeratorCountsWithoutMoving) {
  // The concrete class is created directly because filling the list goes through its Add method;
  // reading then goes through the enumerator interface.
  ComPtr<CEnumLHBGroupInfo> groups;
  ASSERT_EQ(MakeAtlObject(groups), S_OK);
  ComPtr<ILHBGroupInfo> group = CreateByClsid<ILHBGroupInfo>(CLSID_LHBGroupInfo);
  ASSERT_EQ(groups->Add(group.Get(), false), S_OK);
  ComPtr<IEnumLHBGroupInfo> list;
  ASSERT_EQ(groups->QueryInterface(IID_IEnumLHBGroupInfo, list.PutVoid()), S_OK);
  LONG count = 0;
  ASSERT_EQ(list->Count(&count), S_OK);
  // Counting does not use up the item: the Next call that follows still returns it.
  EXPECT_EQ(count, 1);
  ComPtr<ILHBGroupInfo> item;
  ASSERT_EQ(list->Next(item.Put()), S_OK);
  EXPECT_EQ(item.Get(), group.Get());
  EXPECT_EQ(list->Next(item.Put()), S_FALSE);
  // At the end the out pointer is cleared, so the group from the call before does not linger.
  // Reset then goes back to the start and the item can be read again.
  EXPECT_FALSE(item);
  ASSERT_EQ(list->Reset(), S_OK);
  ASSERT_EQ(list->Next(item.Put()), S_OK);
}

}  // namespace
}  // namespace ltv::test
