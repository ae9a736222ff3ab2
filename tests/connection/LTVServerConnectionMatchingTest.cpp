// LTVServerConnection::IsConnectedAs: which property sets a connection serves.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <vector>

#include "ConnectionTestSupport.h"
#include "LTVClient/connection/ILTVConnectionCache.h"
#include "LTVClient/connection/ILTVConnectionCacheImpl.h"
#include "connection/ClientLogSettings.h"
#include "connection/LTVServerConnection.h"
#include "frame/Registration.h"
#include "platform/crypto/Encrypt.h"
#include "support/TempRegistry.h"

namespace ltv::test {
namespace {

// Checks the answer of IsConnectedAs on connection objects made through the object map. The rows
// of a table pass through Matches, which gives the connection its own properties first and then
// asks about the other set. Separate tests cover null arguments, a connection that never got
// properties, encrypted passwords before and after a change, and the detailed log level. The
// password test puts each question to a connection cache as well, so both have to give the same
// answer.
struct MatchCase {
  // Becomes the last part of the test's name, so within the table it has to be unique, not empty
  // and made of letters and digits only.
  const char* label;
  // Given to the connection under test; theirs is the set it is then asked about.
  std::vector<Property> mine;
  std::vector<Property> theirs;
  // When set, theirs also gets PASSWORD as this text encrypted (made at test time).
  const char16_t* theirEncryptedPassword;
  bool match;
};

// The base of nearly every row: a row changes, adds or drops a key, so a wrong answer points at
// that key.
const std::vector<Property> kSite = {
    {u"URL", Text(u"http://Host/lintra")}, {u"USER", Text(u"Ann")},
    {u"PASSWORD", Text(u"Pw1")},           {u"MESSAGEFORMAT", Int(2)},
    {u"CONNECTIONMODE", Int(1)},           {u"SERVERTYPE", Int(1)}};

// Appends the extras without removing the key they replace. SiteWith({PASSWORD "PW1"}) has seven
// entries with PASSWORD twice, and the later one counts because SetOf writes them in order.
std::vector<Property> SiteWith(std::vector<Property> extra) {
  std::vector<Property> all = kSite;
  all.insert(all.end(), extra.begin(), extra.end());
  return all;
}
// Compares the text of the names, since comparing plain pointers would compare addresses. The key
// must be spelled exactly as in kSite; any other spelling drops nothing and returns the full site.
std::vector<Property> SiteWithout(const char16_t* key) {
  std::vector<Property> all;
  for (const auto& p : kSite) {
    if (std::u16string_view(p.first) != key) all.push_back(p);
  }
  return all;
}

// Writes in list order, which SiteWith relies on: a key that occurs twice ends with its last
// value.
ComPtr<IPropertySet> SetOf(const std::vector<Property>& properties) {
  ComPtr<IPropertySet> set = MakeProperties({});
  for (const auto& [name, value] : properties) SetProperty(set.Get(), name, value);
  return set;
}

// Makes a new connection for each call, so no password form recognised in one case can influence
// the next. The checks are EXPECT because ASSERT cannot be used in a function that returns a
// value.
bool Matches(const MatchCase& c) {
  ComPtr<ILTVServerConnectionImpl> connection;
  EXPECT_EQ(CreateThroughObjectMap(CLSID_LTVServerConnection, connection), S_OK);
  EXPECT_EQ(connection->SetConnectionProperties(SetOf(c.mine).Get()), S_OK);
  ComPtr<IPropertySet> theirs = SetOf(c.theirs);
  // Written after the list, so it would replace a PASSWORD already there. The rows that use it
  // leave PASSWORD out of theirs to make clear which value is tested.
  if (c.theirEncryptedPassword) {
    Variant encrypted;
    platform::Encrypt encrypt;
    EXPECT_EQ(encrypt.EncryptString(c.theirEncryptedPassword, encrypted.Put()), S_OK);
    SetProperty(theirs.Get(), u"PASSWORD", encrypted);
  }
  // Starts as true, so a call that returned S_OK without writing an answer would fail the rows
  // that expect false.
  VARIANT_BOOL match = VARIANT_TRUE;
  EXPECT_EQ(connection->IsConnectedAs(theirs.Get(), &match), S_OK);
  // VARIANT_TRUE is -1, so a C++ style 1 is neither of the two permitted values and is caught here
  // instead of passing as false.
  EXPECT_TRUE(match == VARIANT_TRUE || match == VARIANT_FALSE);
  return match == VARIANT_TRUE;
}

class IsConnectedAs : public ::testing::TestWithParam<MatchCase> {};

TEST_P(IsConnectedAs, DecidesByTheKeys) { EXPECT_EQ(Matches(GetParam()), GetParam().match); }

// The rows fix rules that differ by key. URL, user, staging folder, referer and machine match in
// any letter case, password and token only exactly. Theirs may leave out password, mode, server
// type and staging settings, but not a user, message format, machine, token, manager URL or single
// sign-on flag that mine has. An empty Variant counts as not given. Without a user on my side an
// empty USER matches, and the password is then not compared: "other" passes against "Pw1".
INSTANTIATE_TEST_SUITE_P(
    Cases, IsConnectedAs,
    ::testing::Values(
        MatchCase{"Same", kSite, kSite, nullptr, true},
        MatchCase{"UrlAndUserInOtherCase",
                  kSite,
                  {{u"url", Text(u"HTTP://HOST/LINTRA")},
                   {u"user", Text(u"ANN")},
                   {u"PASSWORD", Text(u"Pw1")},
                   {u"MESSAGEFORMAT", Int(2)}},
                  nullptr,
                  true},
        MatchCase{"PasswordInOtherCase", kSite, SiteWith({{u"PASSWORD", Text(u"PW1")}}), nullptr,
                  false},
        MatchCase{"NoPasswordGiven", kSite, SiteWithout(u"PASSWORD"), nullptr, true},
        MatchCase{"EncryptedRightPassword", kSite, SiteWithout(u"PASSWORD"), u"Pw1", true},
        MatchCase{"EncryptedWrongPassword", kSite, SiteWithout(u"PASSWORD"), u"wrong", false},
        MatchCase{"PasswordWhereMineIsEmpty", SiteWithout(u"PASSWORD"), kSite, nullptr, false},
        MatchCase{"OtherUrl", kSite, SiteWith({{u"URL", Text(u"http://Host/other")}}), nullptr,
                  false},
        MatchCase{"NoModeNoType",
                  kSite,
                  {{u"URL", Text(u"http://host/lintra")},
                   {u"USER", Text(u"ann")},
                   {u"MESSAGEFORMAT", Int(2)}},
                  nullptr,
                  true},
        MatchCase{"OtherServerType", kSite, SiteWith({{u"SERVERTYPE", Int(2)}}), nullptr, false},
        MatchCase{"OtherMode", kSite, SiteWith({{u"CONNECTIONMODE", Int(0)}}), nullptr, false},
        MatchCase{"MessageFormatOnlyMine", kSite, SiteWithout(u"MESSAGEFORMAT"), nullptr, false},
        MatchCase{"MessageFormatOnlyTheirs", SiteWithout(u"MESSAGEFORMAT"), kSite, nullptr, false},
        MatchCase{"MessageFormatOtherType", kSite, SiteWith({{u"MESSAGEFORMAT", Text(u"2")}}),
                  nullptr, false},
        MatchCase{"NoUserGiven", kSite, SiteWithout(u"USER"), nullptr, false},
        MatchCase{"UserNotText", kSite, SiteWith({{u"USER", Int(1)}}), nullptr, false},
        MatchCase{"AnonymousAndEmptyUser", SiteWithout(u"USER"),
                  SiteWith({{u"USER", Text(u"")}, {u"PASSWORD", Text(u"other")}}), nullptr, true},
        MatchCase{"AnonymousAndAUser", SiteWithout(u"USER"), kSite, nullptr, false},
        MatchCase{"SsoOnlyMine", SiteWith({{u"UseSSOIdentityIfPortalOwned", Bool(true)}}), kSite,
                  nullptr, false},
        MatchCase{"SsoBoth", SiteWith({{u"UseSSOIdentityIfPortalOwned", Bool(true)}}),
                  SiteWith({{u"UseSSOIdentityIfPortalOwned", Bool(true)}}), nullptr, true},
        MatchCase{"SsoNullTheirs", kSite, SiteWith({{u"UseSSOIdentityIfPortalOwned", Variant()}}),
                  nullptr, true},
        MatchCase{"DefaultStagingOnlyMine", SiteWith({{u"USEDEFAULTSTAGINGFOLDER", Bool(true)}}),
                  kSite, nullptr, true},
        MatchCase{"DefaultStagingDiffers", SiteWith({{u"USEDEFAULTSTAGINGFOLDER", Bool(true)}}),
                  SiteWith({{u"USEDEFAULTSTAGINGFOLDER", Bool(false)}}), nullptr, false},
        MatchCase{"StagingFolderOtherCase", SiteWith({{u"STAGINGFOLDER", Text(u"/Stage")}}),
                  SiteWith({{u"STAGINGFOLDER", Text(u"/stage")}}), nullptr, true},
        MatchCase{"StagingFolderOther", SiteWith({{u"STAGINGFOLDER", Text(u"/Stage")}}),
                  SiteWith({{u"STAGINGFOLDER", Text(u"/other")}}), nullptr, false},
        MatchCase{"StagingFolderNotGiven", SiteWith({{u"STAGINGFOLDER", Text(u"/Stage")}}), kSite,
                  nullptr, true},
        MatchCase{"TokenOnlyMine", SiteWith({{u"externalToken", Text(u"tok")}}), kSite, nullptr,
                  false},
        MatchCase{"TokenOnlyTheirs", kSite, SiteWith({{u"externalToken", Text(u"tok")}}), nullptr,
                  false},
        MatchCase{"TokenEmptyTheirs", kSite, SiteWith({{u"externalToken", Variant()}}), nullptr,
                  true},
        MatchCase{"TokenSame", SiteWith({{u"externalToken", Text(u"tok")}}),
                  SiteWith({{u"externalToken", Text(u"tok")}}), nullptr, true},
        MatchCase{"TokenOtherCase", SiteWith({{u"externalToken", Text(u"tok")}}),
                  SiteWith({{u"externalToken", Text(u"TOK")}}), nullptr, false},
        MatchCase{"TokenNotText", kSite, SiteWith({{u"externalToken", Int(1)}}), nullptr, false},
        MatchCase{"RefererOtherCase", SiteWith({{u"externalReferer", Text(u"ref")}}),
                  SiteWith({{u"externalReferer", Text(u"REF")}}), nullptr, true},
        MatchCase{"ManagerUrlOnlyTheirs", kSite, SiteWith({{u"MANAGERURL", Text(u"http://m")}}),
                  nullptr, false},
        MatchCase{"ManagerUrlOnlyMine", SiteWith({{u"MANAGERURL", Text(u"http://m")}}), kSite,
                  nullptr, false},
        MatchCase{"MachineOtherCase", SiteWith({{u"MACHINE", Text(u"gis1")}}),
                  SiteWith({{u"MACHINE", Text(u"GIS1")}}), nullptr, true},
        MatchCase{"MachineNotGiven", SiteWith({{u"MACHINE", Text(u"gis1")}}), kSite, nullptr,
                  false},
        MatchCase{"ByValueOnlyTheirs", kSite, SiteWith({{u"BYVALUE", Bool(true)}}), nullptr, false},
        MatchCase{"ByValueBoth", SiteWith({{u"BYVALUE", Bool(true)}}),
                  SiteWith({{u"BYVALUE", Bool(true)}}), nullptr, true}),
    [](const auto& info) { return std::string(info.param.label); });

// The null checks run on a connection that has no properties yet, so E_POINTER has to come before
// the answer for an unset connection.
TEST(IsConnectedAsArguments, NullAndUnsetConnections) {
  ComPtr<ILTVServerConnectionImpl> connection;
  ASSERT_EQ(CreateThroughObjectMap(CLSID_LTVServerConnection, connection), S_OK);
  ComPtr<IPropertySet> set = SetOf(kSite);
  // Starts as true so that the last check proves the call wrote false and did not just leave the
  // variable alone.
  VARIANT_BOOL match = VARIANT_TRUE;
  EXPECT_EQ(connection->IsConnectedAs(nullptr, &match), E_POINTER);
  EXPECT_EQ(connection->IsConnectedAs(set.Get(), nullptr), E_POINTER);
  // A connection without properties serves nothing.
  EXPECT_EQ(connection->IsConnectedAs(set.Get(), &match), S_OK);
  EXPECT_EQ(match, VARIANT_FALSE);
}

// Each call gives different bytes, even for the same password, so two results can only be matched
// by decrypting them or by having seen them before.
Variant Encrypted(const char16_t* password) {
  Variant encrypted;
  platform::Encrypt encrypt;
  EXPECT_EQ(encrypt.EncryptString(password, encrypted.Put()), S_OK);
  return encrypted;
}

// VariantCopy duplicates the byte array too, so changing a byte in the copy leaves the source as
// it was.
Variant CopyOf(const Variant& value) {
  Variant copy;
  EXPECT_EQ(VariantCopy(copy.Put(), &value), S_OK);
  return copy;
}

// The first `count` bytes of a byte array, zeros past its end.
Variant Resized(const Variant& form, ULONG count) {
  Variant resized;
  resized.vt = VT_ARRAY | VT_UI1;
  resized.parray = SafeArrayCreateVector(VT_UI1, 0, count);
  EXPECT_NE(resized.parray, nullptr);
  // Limits the copy to the shorter array. A form of 40 bytes resized to 41 copies 40 and keeps a
  // zero at the end; resized to 39 it copies 39.
  const ULONG kept = std::min(count, form.parray->rgsabound[0].cElements);
  std::memcpy(resized.parray->pvData, form.parray->pvData, kept);
  return resized;
}

// An encrypted form that was seen to hold the connection's password is recognised again
// without decrypting; every other form, and every form after the password changed, is
// compared anew. The cache, which asks the same question, misses for a changed password.
TEST(IsConnectedAsPasswords, ChangedPasswordsMissInEveryForm) {
  const Variant mine = Encrypted(u"Pw1");
  const Variant sameAgain = Encrypted(u"Pw1");  // another nonce, the same password
  const Variant changed = Encrypted(u"Pw2");
  Variant tampered = CopyOf(mine);
  // Flips one bit in the last byte only. Length and start stay equal to the known form, so a
  // comparison that stopped early would accept it.
  static_cast<BYTE*>(tampered.parray->pvData)[tampered.parray->rgsabound[0].cElements - 1] ^= 1;
  // A known form is recognised by its bytes: neither its start alone nor more bytes may pass.
  const Variant cutShort = Resized(mine, mine.parray->rgsabound[0].cElements - 1);
  const Variant lengthened = Resized(mine, mine.parray->rgsabound[0].cElements + 1);

  ComPtr<ILTVServerConnectionImpl> connection;
  ASSERT_EQ(CreateThroughObjectMap(CLSID_LTVServerConnection, connection), S_OK);
  // The working set gets the very bytes of mine, so the first step below asks with the form the
  // connection itself holds.
  ASSERT_EQ(
      connection->SetConnectionProperties(SetOf(SiteWith({{u"PASSWORD", CopyOf(mine)}})).Get()),
      S_OK);
  ComPtr<ILTVConnectionCache> cache;
  ASSERT_EQ(CreateThroughObjectMap(CLSID_LTVConnectionCache, cache), S_OK);
  // The cache gets the connection once and is not told about the later password change, so Find
  // has to judge by the connection's present properties.
  ASSERT_EQ(cache->Add(connection.Get()), S_OK);

  struct Step {
    const char* label;
    const Variant* password;  // as theirs holds it
    bool match;
  };
  const Variant clearRight = Text(u"Pw1");
  const Variant clearChanged = Text(u"Pw2");
  // The order matters, as all steps share one connection. A form is asked twice in a row to cover
  // both the first comparison and the recognition after it, and the cut and lengthened forms
  // follow mine because only a form already known could let them pass.
  const Step beforeChange[] = {
      {"the working set's own form", &mine, true},
      {"the same form again", &mine, true},
      {"that form cut short", &cutShort, false},
      {"that form with a byte more", &lengthened, false},
      {"another form of it", &sameAgain, true},
      {"that form again", &sameAgain, true},
      {"a changed password, encrypted", &changed, false},
      {"the same again", &changed, false},
      {"a tampered form", &tampered, false},
      {"clear text", &clearRight, true},
      {"a changed password, clear", &clearChanged, false},
  };
  // Puts one question to the connection and to the cache, using a new property set each time so
  // that nothing carries over from the previous step.
  const auto check = [&](const Step& step) {
    SCOPED_TRACE(step.label);
    ComPtr<IPropertySet> theirs = SetOf(SiteWith({{u"PASSWORD", CopyOf(*step.password)}}));
    VARIANT_BOOL match = VARIANT_FALSE;
    EXPECT_EQ(connection->IsConnectedAs(theirs.Get(), &match), S_OK);
    EXPECT_EQ(match == VARIANT_TRUE, step.match);
    ComPtr<ILTVServerConnection> found;
    // A miss is S_FALSE, which is still a success code; testing with SUCCEEDED would not tell it
    // from a hit.
    EXPECT_EQ(cache->Find(theirs.Get(), found.Put()), step.match ? S_OK : S_FALSE);
  };
  for (const Step& step : beforeChange) check(step);

  // The connection now works with the changed password: the forms of the old one, recognised
  // before, no longer serve.
  ASSERT_EQ(
      connection->SetConnectionProperties(SetOf(SiteWith({{u"PASSWORD", Text(u"Pw2")}})).Get()),
      S_OK);
  // The same variables as before with the answers turned round. The form in changed was refused
  // twice above and must now match, so a refusal may not be remembered past a password change
  // either.
  const Step afterChange[] = {
      {"the old form", &mine, false},
      {"another old form", &sameAgain, false},
      {"the new password", &changed, true},
      {"the old password, clear", &clearRight, false},
      {"the new one, clear", &clearChanged, true},
  };
  for (const Step& step : afterChange) check(step);
  // Clear is reached through the Impl interface; it is called so that the connection added above
  // is not left in the cache when the test ends.
  ComPtr<ILTVConnectionCacheImpl> clear = cache.TryAs<ILTVConnectionCacheImpl>();
  ASSERT_TRUE(clear);
  clear->Clear();
}

// With the detailed level the traces are built (and dropped); the answers stay the same.
TEST(IsConnectedAsTracing, DetailedLevelChangesNoAnswer) {
  // Declared before the first registry write and alive until the test ends, so both Matches calls
  // below run while it is in place.
  TempRegistry registry;
  OLECHAR path[kRegistryPathChars];
  MapRegistryPathForInstallation(kInternetSettingsKey, path);
  HKEY key = nullptr;
  ASSERT_EQ(RegCreateKeyExW(HKEY_CURRENT_USER, path, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key,
                            nullptr),
            ERROR_SUCCESS);
  // A REG_DWORD takes exactly four bytes, hence the DWORD variable and its sizeof. The value is
  // written before Matches creates its connections.
  const DWORD level = 2;
  ASSERT_EQ(RegSetValueExW(key, kMessageSupportLogLevelValue, 0, REG_DWORD,
                           reinterpret_cast<const BYTE*>(&level), sizeof(level)),
            ERROR_SUCCESS);
  RegCloseKey(key);
  // One matching and one refused password, so that both outcomes are reached with tracing on. The
  // label may be empty here because it does not go into a test name.
  EXPECT_TRUE(Matches(MatchCase{"", kSite, SiteWithout(u"PASSWORD"), u"Pw1", true}));
  EXPECT_FALSE(
      Matches(MatchCase{"", kSite, SiteWith({{u"PASSWORD", Text(u"x")}}), nullptr, false}));
}

}  // namespace
}  // namespace ltv::test
