// The service configuration's XML file: layout, round trips and the load rules.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "LTVClient/Clsids.h"
#include "LTVClient/model/IServerObjectConfiguration5.h"
#include "LTVClient/model/IServerObjectConfigurationImpl3.h"
#include "platform/com/IClone.h"
#include "support/LibraryClasses.h"
#include "tests/model/ModelTestSupport.h"

namespace {

using ltv::Bstr;
using ltv::ComPtr;
using namespace ltv::test;
// A file holding `children` below the document element.
std::string Document(const std::string& children) {
  // The children go in unescaped, so a caller must pass well-formed XML and write any entities
  // itself.
  return "<?xml version=\"1.0\"?>\n<ServerObjectConfiguration>" + children +
         "</ServerObjectConfiguration>\n";
}

class ConfigurationFileTest : public ::testing::Test {
 protected:
  // Input goes to in.xml and saved output to out.xml, so a Load between Save and Reload does not
  // disturb the saved file. Each call overwrites the previous input.
  HRESULT Load(const ComPtr<Configuration>& c, const std::string& children) {
    m_folder.Write("in.xml", Document(children));
    return c->LoadFromFile(m_folder.File("in.xml").Get());
  }
  HRESULT Save(const ComPtr<Configuration>& c) {
    return c->SaveToFile(m_folder.File("out.xml").Get());
  }
  // Reads what the last Save wrote. Tests pass a second configuration, so a value found there must
  // have come through the file and not from memory.
  HRESULT Reload(const ComPtr<Configuration>& into) {
    return into->LoadFromFile(m_folder.File("out.xml").Get());
  }

  // Each test has its own folder, so no file from another test can be found in it. The check that
  // a failed save leaves no out.xml relies on this.
  TempFolder m_folder;
};

TEST_F(ConfigurationFileTest, NewConfigurationWritesEveryElementInItsOrderAndLayout) {
  ComPtr<Configuration> c = NewConfiguration();
  ASSERT_EQ(Save(c), S_OK);
  const std::string text = m_folder.Read("out.xml");
  // The comparison starts at the document element, which leaves the XML declaration open, and runs
  // to the end of the file, so nothing may follow the closing tag, not even a line break.
  const std::string body = text.substr(text.find("<ServerObjectConfiguration>"));
  // Empty texts are still written as elements, and each empty property set takes two lines. No
  // Extension element appears, because none has been set. The numbers and words shown are the
  // defaults of a new configuration, which other tests rely on.
  EXPECT_EQ(body,
            "<ServerObjectConfiguration>\n\n"
            "\t<Description></Description>\n\n"
            "\t<TargetCluster></TargetCluster>\n"
            "\t<LoadBalancing>ROUND_ROBIN</LoadBalancing>\n"
            "\t<Datasets></Datasets>\n\n"
            "\t<Properties>\n\t</Properties>\n\n"
            "\t<Recycling>\n\t</Recycling>\n\n"
            "\t<Info>\n\t</Info>\n\n"
            "\t<IsPooled>true</IsPooled>\n"
            "\t<MinInstances>1</MinInstances>\n"
            "\t<MaxInstances>2</MaxInstances>\n"
            "\t<InstancesPerContainer>1</InstancesPerContainer>\n"
            "\t<WaitTimeout>60</WaitTimeout>\n"
            "\t<IdleTimeout>1800</IdleTimeout>\n"
            "\t<UsageTimeout>600</UsageTimeout>\n"
            "\t<CleanupTimeout>30</CleanupTimeout>\n"
            "\t<keepAliveInterval>1800</keepAliveInterval>\n"
            "\t<StartupTimeout>300</StartupTimeout>\n"
            "\t<Isolation>high</Isolation>\n"
            "\t<StartupType>automatic</StartupType>\n\n"
            "</ServerObjectConfiguration>");
}

TEST_F(ConfigurationFileTest, ExtensionsAndPropertiesAreIndentedInsideTheirElements) {
  ComPtr<Configuration> c = NewConfiguration();
  const Bstr kml(u"KmlServer");
  ComPtr<IPropertySet> properties = NewPropertySet();
  SetText(properties.Get(), u"maxFeatures", u"500");
  ASSERT_EQ(c->SetExtensionProperties(kml.Get(), properties.Get()), S_OK);
  ASSERT_EQ(c->SetExtensionEnabled(kml.Get(), VARIANT_TRUE), S_OK);
  const Bstr name(u"MaxRecordCount");
  VARIANT count;
  count.vt = VT_I4;
  count.lVal = 1000;
  // The getter gives the configuration's own set, not a copy, so a property put into it is part of
  // the next save.
  ASSERT_EQ(Set(c, &Configuration::get_Properties)->SetProperty(name.Get(), count), S_OK);
  ASSERT_EQ(Save(c), S_OK);
  const std::string text = m_folder.Read("out.xml");
  // One long search text also pins the order: properties, then extensions, then recycling. Inside
  // an extension the same elements sit one tab deeper, and its empty Info is written as well.
  EXPECT_NE(
      text.find("\t<Properties>\n\t\t<MaxRecordCount>1000</MaxRecordCount>\n\t</Properties>\n\n"
                "\t<Extension>\n\t\t<TypeName>KmlServer</TypeName>\n"
                "\t\t<Enabled>true</Enabled>\n\t\t<Properties>\n"
                "\t\t\t<maxFeatures>500</maxFeatures>\n\t\t</Properties>\n"
                "\t\t<Info>\n\t\t</Info>\n\t</Extension>\n\n\t<Recycling>"),
      std::string::npos)
      << text;

  // Integers come back as text; the extension set the reader holds takes the file's values.
  ComPtr<Configuration> target = NewConfiguration();
  ComPtr<IPropertySet> targetSet = NewPropertySet();
  SetText(targetSet.Get(), u"stale", u"1");
  // The target keeps this very set, so the test can watch it through its own pointer. Loading
  // empties it before filling it: "stale" is gone and maxFeatures reads 500. Anyone else holding
  // the set sees the same change.
  ASSERT_EQ(target->SetExtensionProperties(kml.Get(), targetSet.Get()), S_OK);
  ASSERT_EQ(Reload(target), S_OK);
  EXPECT_EQ(TextOf(Set(target, &Configuration::get_Properties).Get(), u"MaxRecordCount"), u"1000");
  EXPECT_EQ(TextOf(targetSet.Get(), u"maxFeatures"), u"500");
  EXPECT_EQ(TextOf(targetSet.Get(), u"stale"), u"<none>");
}

TEST_F(ConfigurationFileTest, SavedValuesReadBack) {
  ComPtr<Configuration> c = NewConfiguration();
  // The ampersand and the angle brackets must be escaped on saving and restored on loading, or the
  // file could not be read back as this text.
  const Bstr description(u"Roads & <rivers>");
  const Bstr cluster(u"east");
  const Bstr flagOnly(u"WMSServer");
  ASSERT_EQ(c->put_Description(description.Get()), S_OK);
  ASSERT_EQ(c->put_TargetCluster(cluster.Get()), S_OK);
  // Isolation 1 is "low" in the file. The count of 16 set next survives the reload because
  // isolation is low and the service is pooled by default; for an unpooled one the loader would
  // put the count back to 1.
  ASSERT_EQ(c->put_Isolation(1), S_OK);
  ASSERT_EQ(c->put_InstancesPerContainer(16), S_OK);
  ASSERT_EQ(c->put_StartupType(1), S_OK);
  // The values differ from the defaults, such as 1 and 2 for the instance counts, so an element
  // lost on the way would show as a default in the target.
  ASSERT_EQ(c->put_MinInstances(0), S_OK);
  ASSERT_EQ(c->put_MaxInstances(9), S_OK);
  // Time-outs of 0 are taken by the setters and so must load as well.
  ASSERT_EQ(c->put_WaitTimeout(0), S_OK);
  ASSERT_EQ(c->put_UsageTimeout(0), S_OK);
  // The idle time-out may be -1, a value the loader refuses for the wait time-out.
  ASSERT_EQ(c->put_IdleTimeout(-1), S_OK);
  ASSERT_EQ(c->put_KeepAliveInterval(77), S_OK);
  // This extension has a flag but no properties. It must be written all the same, or the flag
  // would be lost.
  ASSERT_EQ(c->SetExtensionEnabled(flagOnly.Get(), VARIANT_TRUE), S_OK);
  // The empty entry does not survive: four names go in and three come out. The space inside "land
  // use" is kept.
  ComPtr<IStringList> datasets = NewStringList({u"roads", u"", u"land use", u"rivers"});
  ASSERT_EQ(c->put_Datasets(datasets.Get()), S_OK);
  SetText(Set(c, &Configuration::get_RecycleProperties).Get(), u"Start", u"02:30");
  SetText(Set(c, &Configuration::get_Info).Get(), u"WebCapabilities", u"Map,Query");
  ASSERT_EQ(Save(c), S_OK);

  ComPtr<Configuration> target = NewConfiguration();
  ASSERT_EQ(Reload(target), S_OK);
  EXPECT_EQ(Text(target, &Configuration::get_Description), u"Roads & <rivers>");
  EXPECT_EQ(Text(target, &Configuration::get_TargetCluster), u"east");
  EXPECT_EQ(Value(target, &Configuration::get_Isolation), 1);
  EXPECT_EQ(Value(target, &Configuration::get_InstancesPerContainer), 16);
  EXPECT_EQ(Value(target, &Configuration::get_StartupType), 1);
  EXPECT_EQ(Value(target, &Configuration::get_MinInstances), 0);
  EXPECT_EQ(Value(target, &Configuration::get_MaxInstances), 9);
  EXPECT_EQ(Value(target, &Configuration::get_WaitTimeout), 0);
  EXPECT_EQ(Value(target, &Configuration::get_UsageTimeout), 0);
  EXPECT_EQ(Value(target, &Configuration::get_IdleTimeout), -1);
  EXPECT_EQ(Value(target, &Configuration::get_KeepAliveInterval), 77);
  VARIANT_BOOL enabled = VARIANT_FALSE;
  ASSERT_EQ(target->GetExtensionEnabled(flagOnly.Get(), &enabled), S_OK);
  EXPECT_EQ(enabled, VARIANT_TRUE);
  ComPtr<IStringList> readDatasets;
  ASSERT_EQ(target->get_Datasets(readDatasets.Put()), S_OK);
  EXPECT_EQ(Entries(readDatasets.Get()),
            (std::vector<std::u16string>{u"roads", u"land use", u"rivers"}));
  EXPECT_EQ(TextOf(Set(target, &Configuration::get_RecycleProperties).Get(), u"Start"), u"02:30");
  EXPECT_EQ(TextOf(Set(target, &Configuration::get_Info).Get(), u"WebCapabilities"), u"Map,Query");
  // Loading does not mark the configuration modified.
  VARIANT_BOOL modified = VARIANT_TRUE;
  // The flag starts as TRUE, so the FALSE checked next must have been written by the getter.
  ASSERT_EQ(target.TryAs<IServerObjectConfigurationImpl3>()->get_IsModified(&modified), S_OK);
  EXPECT_EQ(modified, VARIANT_FALSE);
}

TEST_F(ConfigurationFileTest, OnlyRoundRobinIsWritten) {
  ComPtr<Configuration> c = NewConfiguration();
  ASSERT_EQ(c->put_LoadBalancing(1), S_OK);
  ASSERT_EQ(Save(c), S_OK);
  // The value 1 has no text in the file, so the whole element is left out. Only 0, written as
  // ROUND_ROBIN, makes the round trip.
  EXPECT_EQ(m_folder.Read("out.xml").find("LoadBalancing"), std::string::npos);
  ComPtr<Configuration> target = NewConfiguration();
  // An element missing from the file leaves its field alone. The 5 is neither the saved 1 nor the
  // default 0, so finding it after the reload proves that the field was not touched.
  ASSERT_EQ(target->put_LoadBalancing(5), S_OK);
  ASSERT_EQ(Reload(target), S_OK);
  EXPECT_EQ(Value(target, &Configuration::get_LoadBalancing), 5);
  // The word is matched without regard to letter case, and it sets the value to 0.
  ASSERT_EQ(Load(target, "<LoadBalancing>round_robin</LoadBalancing>"), S_OK);
  EXPECT_EQ(Value(target, &Configuration::get_LoadBalancing), 0);
}

struct LoadCase {
  // Also becomes part of the test's name, so it must be unique and consist of letters and digits.
  const char* name;
  const char* children;
  HRESULT expected;
  // Null for cases that check only the result code; value is then not looked at.
  HRESULT (Configuration::*getter)(LONG*);
  LONG value;  // of the getter after a successful load
};

// GoogleTest finds this function by the type of its argument and prints the case's name in failure
// messages in place of the raw bytes of the struct.
void PrintTo(const LoadCase& loadCase, std::ostream* out) { *out << loadCase.name; }

// Takes the folder and the load helpers from the fixture above and adds the case as a parameter.
class ConfigurationLoadRules : public ConfigurationFileTest,
                               public ::testing::WithParamInterface<LoadCase> {};

TEST_P(ConfigurationLoadRules, AcceptsOrRefusesTheValue) {
  const LoadCase& t = GetParam();
  ComPtr<Configuration> c = NewConfiguration();
  // A refused value leaves the configuration as it was, also for what the file gave before it.
  const std::string children = "<Description>changed</Description>" + std::string(t.children);
  // The description stands in front of the value under test, so a loader that applied fields while
  // reading would already have changed it when it met the bad value. The fields must be set only
  // once the whole file has been accepted.
  EXPECT_EQ(Load(c, children), t.expected);
  if (t.expected == S_OK) {
    EXPECT_EQ(Text(c, &Configuration::get_Description), u"changed");
    if (t.getter) {
      EXPECT_EQ(Value(c, t.getter), t.value);
    }
  } else {
    // A text, a number and a property set are checked, each against its default in a new
    // configuration, so that no kind of field is left half loaded.
    EXPECT_EQ(Text(c, &Configuration::get_Description), u"");
    EXPECT_EQ(Value(c, &Configuration::get_InstancesPerContainer), 1);
    EXPECT_EQ(CountOf(Set(c, &Configuration::get_RecycleProperties).Get()), 0);
  }
}

// Words are matched in any letter case. With low isolation a count that is missing or out of
// range, such as 300, becomes 8 and is no error. An unpooled service cannot keep low isolation, so
// the 4 given there ends as 1. A recycling start needs its separator in third place, hours up to
// 23 and minutes up to 59, so 23:59 loads while 24:00, 12:60 and 2:30 fail. An unknown word or a
// number below its limit gives E_FAIL, a text that is no number DISP_E_TYPEMISMATCH.
INSTANTIATE_TEST_SUITE_P(
    Rules, ConfigurationLoadRules,
    ::testing::Values(
        LoadCase{"LowInCapitals", "<IsPooled>TRUE</IsPooled><Isolation>LOW</Isolation>", S_OK,
                 &Configuration::get_Isolation, 1},
        LoadCase{"LowWithoutCountGives8", "<Isolation>low</Isolation>", S_OK,
                 &Configuration::get_InstancesPerContainer, 8},
        LoadCase{"LowUnpooledBecomesHigh",
                 "<IsPooled>false</IsPooled><Isolation>low</Isolation>"
                 "<InstancesPerContainer>4</InstancesPerContainer>",
                 S_OK, &Configuration::get_InstancesPerContainer, 1},
        LoadCase{"CountOutOfRangeGives8",
                 "<Isolation>low</Isolation><InstancesPerContainer>300</InstancesPerContainer>",
                 S_OK, &Configuration::get_InstancesPerContainer, 8},
        LoadCase{"OtherIsolation", "<Isolation>medium</Isolation>", E_FAIL, nullptr, 0},
        LoadCase{"OtherPooling", "<IsPooled>maybe</IsPooled>", E_FAIL, nullptr, 0},
        LoadCase{"Manual", "<StartupType>Manual</StartupType>", S_OK,
                 &Configuration::get_StartupType, 1},
        LoadCase{"OtherStartup", "<StartupType>later</StartupType>", E_FAIL, nullptr, 0},
        LoadCase{"NegativeMinInstances", "<MinInstances>-1</MinInstances>", E_FAIL, nullptr, 0},
        LoadCase{"NegativeWait", "<WaitTimeout>-1</WaitTimeout>", E_FAIL, nullptr, 0},
        LoadCase{"ZeroWait", "<WaitTimeout>0</WaitTimeout>", S_OK, &Configuration::get_WaitTimeout,
                 0},
        LoadCase{"NegativeIdle", "<IdleTimeout>-1</IdleTimeout>", S_OK,
                 &Configuration::get_IdleTimeout, -1},
        LoadCase{"NotANumber", "<MaxInstances>many</MaxInstances>", DISP_E_TYPEMISMATCH, nullptr,
                 0},
        LoadCase{"LastMinuteOfTheDay", "<Recycling><Start>23:59</Start></Recycling>", S_OK, nullptr,
                 0},
        LoadCase{"Hour24", "<Recycling><Start>24:00</Start></Recycling>", E_FAIL, nullptr, 0},
        LoadCase{"Minute60", "<Recycling><Start>12:60</Start></Recycling>", E_FAIL, nullptr, 0},
        LoadCase{"SeparatorNotThird", "<Recycling><Start>2:30</Start></Recycling>", E_FAIL, nullptr,
                 0},
        LoadCase{"ZeroInterval", "<Recycling><Interval>0</Interval></Recycling>", E_FAIL, nullptr,
                 0},
        LoadCase{"OtherElementsPassedOver",
                 "<Colour>red</Colour><Recycling><Other>x</Other>"
                 "</Recycling>",
                 S_OK, nullptr, 0}),
    [](const ::testing::TestParamInfo<LoadCase>& info) { return std::string(info.param.name); });

TEST_F(ConfigurationFileTest, RecyclingValuesAreKeptAsTheirText) {
  ComPtr<Configuration> c = NewConfiguration();
  // The separator need not be a colon, and the lower-case element name is accepted. The value is
  // not rewritten: "03.15" stays as it is and is found again under "start".
  ASSERT_EQ(Load(c, "<Recycling><start>03.15</start><Interval>30</Interval></Recycling>"), S_OK);
  ComPtr<IPropertySet> recycling = Set(c, &Configuration::get_RecycleProperties);
  EXPECT_EQ(TextOf(recycling.Get(), u"start"), u"03.15");
  EXPECT_EQ(TextOf(recycling.Get(), u"Interval"), u"30");
}

TEST_F(ConfigurationFileTest, ExtensionsRefreshHeldSetsAndRecordEveryFlag) {
  ComPtr<Configuration> c = NewConfiguration();
  const Bstr held(u"FeatureServer");
  const Bstr unheld(u"KmlServer");
  ComPtr<IPropertySet> properties = NewPropertySet();
  // Only FeatureServer gets a set before the load. That decides which properties from the file are
  // kept.
  ASSERT_EQ(c->SetExtensionProperties(held.Get(), properties.Get()), S_OK);
  // The first TypeName in an element counts and the second is passed over. The last element has no
  // TypeName, so its flag belongs to nothing and adds no extension.
  ASSERT_EQ(Load(c,
                 "<Extension><TypeName>FeatureServer</TypeName><TypeName>Ignored</TypeName>"
                 "<Enabled>TRUE</Enabled><Properties><maxRecords>10</maxRecords></Properties>"
                 "</Extension>"
                 "<Extension><TypeName>KmlServer</TypeName><Enabled>false</Enabled>"
                 "<Properties><a>1</a></Properties></Extension>"
                 "<Extension><Enabled>true</Enabled></Extension>"),
            S_OK);
  // The set handed over before the load was filled in place, so the test's own pointer sees the
  // new value.
  EXPECT_EQ(TextOf(properties.Get(), u"maxRecords"), u"10");
  ComPtr<IPropertySet> set;
  // KmlServer had no set, so its properties from the file are dropped and the answer is S_FALSE,
  // which a plain FAILED check would not catch.
  EXPECT_EQ(c->GetExtensionProperties(unheld.Get(), set.Put()), S_FALSE);
  ComPtr<IStringList> names;
  ASSERT_EQ(c->get_ExtensionNames(names.Put()), S_OK);
  auto entries = Entries(names.Get());
  std::sort(entries.begin(), entries.end());
  // KmlServer is listed although it is disabled and has no set, because its flag was recorded.
  // Sorting first keeps the order of the names out of the test.
  EXPECT_EQ(entries, (std::vector<std::u16string>{u"FeatureServer", u"KmlServer"}));
  VARIANT_BOOL enabled = VARIANT_FALSE;
  ASSERT_EQ(c->GetExtensionEnabled(held.Get(), &enabled), S_OK);
  EXPECT_EQ(enabled, VARIANT_TRUE);
}

TEST_F(ConfigurationFileTest, DatasetsSplitAtCommas) {
  ComPtr<Configuration> c = NewConfiguration();
  ASSERT_EQ(Load(c, "<Datasets>a, b ,c</Datasets>"), S_OK);
  ComPtr<IStringList> datasets;
  ASSERT_EQ(c->get_Datasets(datasets.Put()), S_OK);
  // A space after a comma is dropped, but one in front of a comma stays part of the entry: "a, b
  // ,c" gives "a", "b " and "c".
  EXPECT_EQ(Entries(datasets.Get()), (std::vector<std::u16string>{u"a", u"b ", u"c"}));
  // An empty element removes the earlier list. The getter then answers S_OK with a null pointer,
  // not an empty list, so callers must check for null.
  ASSERT_EQ(Load(c, "<Datasets></Datasets>"), S_OK);
  ASSERT_EQ(c->get_Datasets(datasets.Put()), S_OK);
  EXPECT_FALSE(datasets);
}

TEST_F(ConfigurationFileTest, AnyDocumentElementAndOnlyFileFieldsChange) {
  ComPtr<Configuration> c = NewConfiguration();
  const Bstr name(u"Roads");
  ASSERT_EQ(c->put_Name(name.Get()), S_OK);
  // The name of the document element is not checked; only the elements below it matter.
  m_folder.Write("other.xml", "<Anything><MaxInstances>7</MaxInstances></Anything>");
  ASSERT_EQ(c->LoadFromFile(m_folder.File("other.xml").Get()), S_OK);
  EXPECT_EQ(Value(c, &Configuration::get_MaxInstances), 7);
  // The name is not among the fields taken from the file, so the one set before the load stays.
  EXPECT_EQ(Text(c, &Configuration::get_Name), u"Roads");
}

TEST_F(ConfigurationFileTest, TooLongClusterFromAFileIsNotCloned) {
  ComPtr<Configuration> c = NewConfiguration();
  const std::string cluster(121, 'c');
  // The loader accepts all 121 characters without a limit of its own.
  ASSERT_EQ(Load(c, "<TargetCluster>" + cluster + "</TargetCluster>"), S_OK);
  EXPECT_EQ(Text(c, &Configuration::get_TargetCluster).size(), 121u);
  ComPtr<IClone> copy;
  // Cloning still succeeds, but the copy's cluster is empty. A caller cannot tell from the result
  // code that this field was left behind.
  ASSERT_EQ(c.TryAs<IClone>()->Clone(copy.Put()), S_OK);
  EXPECT_EQ(Text(copy.TryAs<Configuration>(), &Configuration::get_TargetCluster), u"");
}

TEST_F(ConfigurationFileTest, FailuresOfTheFileAndTheWriter) {
  ComPtr<Configuration> c = NewConfiguration();
  EXPECT_EQ(c->SaveToFile(nullptr), E_POINTER);
  EXPECT_EQ(c->LoadFromFile(nullptr), E_POINTER);
  // Only failure as such is checked here and for the broken file, since the exact code is not part
  // of what the test requires.
  EXPECT_TRUE(FAILED(c->LoadFromFile(m_folder.File("missing.xml").Get())));
  // The file breaks off after the description has begun, and the "x" read so far must not reach
  // the configuration.
  m_folder.Write("broken.xml", "<ServerObjectConfiguration><Description>x");
  EXPECT_TRUE(FAILED(c->LoadFromFile(m_folder.File("broken.xml").Get())));
  EXPECT_EQ(Text(c, &Configuration::get_Description), u"");
  // A text XML cannot carry fails the save rather than writing a file without it.
  const Bstr control(u"bell \x0007");
  // XML 1.0 does not allow the character U+0007, not even as a character reference. The setter
  // takes it all the same, so the problem first shows when the configuration is saved.
  ASSERT_EQ(c->put_Description(control.Get()), S_OK);
  EXPECT_TRUE(FAILED(Save(c)));
  // No earlier save in this test succeeded, so a file found here could only have been left by the
  // failed one.
  EXPECT_FALSE(std::filesystem::exists(m_folder.Path() / "out.xml"));
}

}  // namespace
