// ServiceCatalogProxy against the local test site over HTTP and HTTPS (the test CA trusted
// through the LTV_CA_FILE setting): the messages each question sends and what the answers give.
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <optional>

#include "CatalogTestSupport.h"
#include "ConnectionTestSupport.h"
#include "LTVClient/ResultCodes.h"
#include "LTVClient/connection/IMessageProxy.h"
#include "LTVClient/connection/IServiceCatalog3.h"
#include "support/LocalTestSite.h"
#include "platform/http/HttpComponents.h"
#include "platform/http/HttpResults.h"
#include "platform/xml/IRequestMessage.h"
#include "support/TestCertificates.h"

namespace ltv::test {
namespace {

using platform::c_xml_ns_quor;
using platform::c_xml_ns_quor_90;

std::string Utf8(std::u16string_view text) { return platform::Utf16ToUtf8(text); }

// Each test of this fixture runs once per transport, against the site that belongs to its
// parameter. SetUp resets that site and clears the thread's error info, so neither services,
// logged calls nor an error text carry over from an earlier test.
class CatalogOverTransport : public SitePerTransport<ServerTls> {
 protected:
  void SetUp() override {
    Site().Reset();
    // The name and the description hold "&", angle brackets and quotation marks on purpose: they
    // come back intact only if the answer is escaped and read correctly.
    Site().AddService("", {"Root/Map & <More>", "MapServer", "https://site.test/map", "",
                           "Map,Query", "Roads \"and\" rivers"});
    Site().AddService("Hydro", {"Hydro/Rivers", "FeatureServer", "https://site.test/rivers",
                                "MapServer", "Query", ""});
    SetErrorInfo(0, nullptr);
  }

  static LocalTestSite& Site() { return SiteFor(GetParam()); }

  // A channel whose set trusts the test CA, and any further properties.
  static ComPtr<IMessageChannel> Channel(std::initializer_list<Property> extra = {}) {
    ComPtr<IMessageChannel> channel;
    EXPECT_EQ(BqCreateInstance(CLSID_HttpRequester, channel.Put()), S_OK);
    ComPtr<IPropertySet> props = MakeProperties(
        {{u"HTTPTIMEOUT", Int(10)},
         {u"LTV_CA_FILE",
          Text(Bstr::FromUtf8(TestCertificates::Get().authority.certificate).Get())}});
    // Applied after the defaults, so an extra property can also replace the timeout or the CA
    // file.
    for (const auto& [name, value] : extra) SetProperty(props.Get(), name, value);
    EXPECT_EQ(channel->put_Properties(props.Get()), S_OK);
    return channel;
  }

  // A default argument is evaluated at each call, so every Catalog() without arguments gets a
  // fresh channel. An empty url means the catalog of the current site.
  static ComPtr<IServiceCatalog3> Catalog(ComPtr<IMessageChannel> channel = Channel(),
                                          const std::string& url = "") {
    auto catalog = CreateByClsid<IServiceCatalog3>(CLSID_ServiceCatalogProxy);
    EXPECT_TRUE(catalog);
    auto proxy = catalog.TryAs<IMessageProxy>();
    EXPECT_EQ(proxy->put_URL(Bstr::FromUtf8(url.empty() ? Site().CatalogUrl() : url).Get()), S_OK);
    EXPECT_EQ(proxy->put_Channel(channel.Get()), S_OK);
    return catalog;
  }

  // For tests that expect exactly one message since the log was last cleared. With an empty log it
  // returns an empty call instead of reading the front of an empty vector, so the test reports
  // failed comparisons and does not crash.
  static CatalogCall OnlyCall() {
    const auto calls = Site().CatalogCalls();
    EXPECT_EQ(calls.size(), 1u);
    return calls.empty() ? CatalogCall{} : calls.front();
  }
};

// The version is what the caller's variable holds afterwards. A failing case lists -7, the value
// the test puts in beforehand, to show that the variable is left alone.
struct VersionCase {
  const char* text;
  HRESULT hr;
  LONG version;
};

TEST_P(CatalogOverTransport, MessageVersionFollowsTheVersionRules) {
  // The version is picked out of longer texts: "10.3" and "QUORLINTRAVERSION_11_5" both give 8,
  // and the "urn:ltvclient:document:" prefix of 10.0 does not get in the way of 5. Text without a
  // recognisable version, or no text, is E_FAIL.
  const VersionCase cases[] = {
      {"10.3", S_OK, 8},
      {"9.0", S_OK, 1},
      {"urn:ltvclient:document:10.0", S_OK, 5},
      {"QUORLINTRAVERSION_11_5", S_OK, 8},
      {"a newer quorLintraVersion", S_OK, 8},
      {"eleven", E_FAIL, -7},
      {"", E_FAIL, -7},
  };
  for (const VersionCase& c : cases) {
    SCOPED_TRACE(c.text);
    // Cleared in every round, because OnlyCall expects a single message.
    Site().ClearLog();
    Site().SetMessageVersion(c.text);
    LONG version = -7;
    EXPECT_EQ(Catalog()->GetMessageVersion(&version), c.hr);
    EXPECT_EQ(version, c.version);
    const CatalogCall call = OnlyCall();
    EXPECT_EQ(call.method, "GetMessageVersion");
    // The version has to be asked before the catalog's age is known, and the question goes out in
    // the 9.0 namespace.
    EXPECT_EQ(call.messageNamespace, Utf8(c_xml_ns_quor_90));
    EXPECT_TRUE(call.parameters.empty());
    EXPECT_TRUE(call.hasSoapAction);
    // The header is present and its value is two quotation marks, an empty quoted string.
    // hasSoapAction is checked separately to tell this from a header that was not sent.
    EXPECT_EQ(call.soapAction, "\"\"");
    EXPECT_EQ(call.request.method, "POST");
    EXPECT_EQ(call.request.Header("Content-Type"), "text/xml; charset=utf-8");
  }
}

TEST_P(CatalogOverTransport, MessageFormatsFollowTheFormatRules) {
  struct FormatCase {
    const char* text;
    LONG formats;
  };
  // Letter case does not matter, and the combined name gives 3, the sum of the single formats 1
  // and 2.
  const FormatCase cases[] = {
      {"quorServiceCatalogMessageFormatSoap", 1},
      {"QUORSERVICECATALOGMESSAGEFORMATBIN", 2},
      {"quorServiceCatalogMessageFormatSoapOrBin", 3},
      {"", static_cast<LONG>(E_FAIL)},
      {"binary", static_cast<LONG>(E_FAIL)},
  };
  for (const FormatCase& c : cases) {
    SCOPED_TRACE(c.text);
    Site().ClearLog();
    Site().SetMessageFormats(c.text);
    LONG formats = 0;
    // Unlike GetMessageVersion, the call itself succeeds for a text it does not know. The failure
    // code arrives in the value instead, as E_FAIL cast to LONG, so a caller has to look at
    // formats as well as at the result.
    EXPECT_EQ(Catalog()->GetMessageFormats(&formats), S_OK);
    EXPECT_EQ(formats, c.formats);
    const CatalogCall call = OnlyCall();
    EXPECT_EQ(call.method, "GetMessageFormats");
    EXPECT_EQ(call.messageNamespace, Utf8(c_xml_ns_quor_90));
  }
}

TEST_P(CatalogOverTransport, AnAnswerThatIsNotXmlIsTheOldestCatalog) {
  Site().SetCatalogAnswersNonXml(true);
  auto catalog = Catalog();
  LONG version = 0;
  LONG formats = 0;
  // The two questions about the catalog's abilities turn an unreadable answer into the lowest one:
  // version 1, as "9.0" gives, and SOAP messages.
  EXPECT_EQ(catalog->GetMessageVersion(&version), S_OK);
  EXPECT_EQ(version, 1);
  EXPECT_EQ(catalog->GetMessageFormats(&formats), S_OK);
  EXPECT_EQ(formats, quorServiceCatalogMessageFormatSoap);
  // No other question treats the answer as anything but a failure.
  ComPtr<IServiceDescriptionArray> descriptions;
  EXPECT_EQ(catalog->GetServiceDescriptions(descriptions.Put()), E_XML_SYNTAX_ERROR);
  VARIANT_BOOL required = VARIANT_FALSE;
  EXPECT_EQ(catalog->RequiresTokens(&required), E_XML_SYNTAX_ERROR);
}

TEST_P(CatalogOverTransport, AnAbsentCatalogGivesTheRefusalCodes) {
  const std::pair<int, HRESULT> cases[] = {
      {403, E_HTTP_ACCESS_DENIED}, {404, E_HTTP_NOT_FOUND}, {405, E_HTTP_ENDPOINT_UNSUPPORTED}};
  for (const auto& [status, hr] : cases) {
    SCOPED_TRACE(status);
    Site().SetCatalogAbsent(status);
    auto catalog = Catalog();
    LONG version = -7;
    // Each refusing status keeps its own code, the same for different questions, and the caller's
    // variable stays at -7.
    EXPECT_EQ(catalog->GetMessageVersion(&version), hr);
    EXPECT_EQ(version, -7);
    ComPtr<IStringList> folders;
    EXPECT_EQ(catalog->GetFolders(nullptr, folders.Put()), hr);
    // Without an answer there is no token service URL, whatever the send said.
    Bstr url;
    EXPECT_EQ(catalog->GetTokenServiceURL(url.Put()), S_FALSE);
    EXPECT_EQ(url.Get(), nullptr);
  }
}

TEST_P(CatalogOverTransport, RootDescriptionsComeBackWithTheirTexts) {
  auto catalog = Catalog();
  ASSERT_EQ(catalog.TryAs<IMessageProxy>()->put_Namespace(Bstr(u"urn:site:one").Get()), S_OK);
  ComPtr<IServiceDescriptionArray> descriptions;
  ASSERT_EQ(catalog->GetServiceDescriptions(descriptions.Put()), S_OK);
  EXPECT_EQ(EntriesOf(descriptions.Get()),
            (std::vector<DescriptionTexts>{{u"Root/Map & <More>", u"MapServer",
                                            u"https://site.test/map", u"", u"Map,Query",
                                            u"Roads \"and\" rivers"}}));
  const CatalogCall call = OnlyCall();
  EXPECT_EQ(call.method, "GetServiceDescriptions");
  // A namespace set by the caller is used for the message exactly as given, here one that belongs
  // to no known version.
  EXPECT_EQ(call.messageNamespace, "urn:site:one");
  EXPECT_TRUE(call.parameters.empty());
}

TEST_P(CatalogOverTransport, FolderDescriptionsSendTheFolderEscaped) {
  // The folder name itself needs escaping. The site decodes it back to "A&B <x>", as the parameter
  // check shows, while the raw body must not contain that text.
  Site().AddService("A&B <x>", {"A&B <x>/Odd", "GPServer", "u", "", "", ""});
  ComPtr<IServiceDescriptionArray> descriptions;
  ASSERT_EQ(Catalog()->GetServiceDescriptionsEx(Bstr(u"A&B <x>").Get(), descriptions.Put()), S_OK);
  const auto entries = EntriesOf(descriptions.Get());
  ASSERT_EQ(entries.size(), 1u);
  EXPECT_EQ(entries[0][0], u"A&B <x>/Odd");
  const CatalogCall call = OnlyCall();
  EXPECT_EQ(call.method, "GetServiceDescriptionsEx");
  // With no namespace put on the proxy, this question uses the general one, not the 9.0 namespace
  // of the version and format questions.
  EXPECT_EQ(call.messageNamespace, Utf8(c_xml_ns_quor));
  EXPECT_EQ(call.parameters, (NameValues{{"FolderName", "A&B <x>"}}));
  EXPECT_EQ(call.request.body.find("A&B <x>"), std::string::npos);
}

TEST_P(CatalogOverTransport, TheOldestNamespaceAsksForTheRootWithoutAFolder) {
  auto catalog = Catalog();
  // The namespace is recognised in spite of its capital letters. A 9.0 catalog is not asked about
  // a folder, so the call goes out as GetServiceDescriptions and the folder is dropped.
  ASSERT_EQ(catalog.TryAs<IMessageProxy>()->put_Namespace(
                Bstr(u"URN:LTVCLIENT:DOCUMENT:9.0").Get()),
            S_OK);
  ComPtr<IServiceDescriptionArray> descriptions;
  ASSERT_EQ(catalog->GetServiceDescriptionsEx(Bstr(u"Hydro").Get(), descriptions.Put()), S_OK);
  // The entry is the one from the root, although "Hydro" was asked for and exists. A caller using
  // this namespace gets the root's services under S_OK.
  EXPECT_EQ(EntriesOf(descriptions.Get())[0][0], u"Root/Map & <More>");
  const CatalogCall call = OnlyCall();
  EXPECT_EQ(call.method, "GetServiceDescriptions");
  EXPECT_TRUE(call.parameters.empty());
}

TEST_P(CatalogOverTransport, ARefusedFolderQuestionFallsBackToTheRootOnce) {
  Site().FaultOn("GetServiceDescriptionsEx");
  ComPtr<IServiceDescriptionArray> descriptions;
  // The fault does not reach the caller: the proxy asks again with the older question and returns
  // its answer. What comes back is the root's one service, not those of "Hydro".
  ASSERT_EQ(Catalog()->GetServiceDescriptionsEx(Bstr(u"Hydro").Get(), descriptions.Put()), S_OK);
  EXPECT_EQ(EntriesOf(descriptions.Get()).size(), 1u);
  const auto calls = Site().CatalogCalls();
  // Exactly two messages: the refused question is not repeated, and the second carries no folder.
  ASSERT_EQ(calls.size(), 2u);
  EXPECT_EQ(calls[0].method, "GetServiceDescriptionsEx");
  EXPECT_EQ(calls[1].method, "GetServiceDescriptions");
  EXPECT_TRUE(calls[1].parameters.empty());
}

TEST_P(CatalogOverTransport, FoldersAndTokenRequirementAreRead) {
  Site().AddFolder("Utilities");
  Site().SetRequiresTokens(true);
  auto catalog = Catalog();
  ComPtr<IStringList> folders;
  // The folder argument is accepted but not sent, as the empty parameter list below shows. The two
  // folders are "Hydro", which came with its service in SetUp, and "Utilities".
  ASSERT_EQ(catalog->GetFolders(Bstr(u"ignored").Get(), folders.Put()), S_OK);
  LONG count = 0;
  ASSERT_EQ(folders->Count(&count), S_OK);
  ASSERT_EQ(count, 2);
  Bstr first;
  ASSERT_EQ(folders->Element(0, first.Put()), S_OK);
  EXPECT_EQ(first.View(), u"Hydro");
  VARIANT_BOOL required = VARIANT_FALSE;
  ASSERT_EQ(catalog->RequiresTokens(&required), S_OK);
  EXPECT_EQ(required, VARIANT_TRUE);
  const auto calls = Site().CatalogCalls();
  ASSERT_EQ(calls.size(), 2u);
  EXPECT_EQ(calls[0].method, "GetFolders");
  EXPECT_TRUE(calls[0].parameters.empty());
  EXPECT_EQ(calls[1].method, "RequiresTokens");
  EXPECT_EQ(calls[1].messageNamespace, Utf8(c_xml_ns_quor));
}

TEST_P(CatalogOverTransport, AServerFaultBecomesTheThreadsError) {
  Site().FaultOn("GetFolders");
  ComPtr<IStringList> folders;
  // The result is a plain E_FAIL. The reason given in the server's fault is left in the thread's
  // error info, which SetUp had cleared, so the text can come from this call alone.
  EXPECT_EQ(Catalog()->GetFolders(nullptr, folders.Put()), E_FAIL);
  EXPECT_FALSE(folders);
  EXPECT_EQ(ThreadErrorText(), u"The catalog refused GetFolders.");
}

struct TokenCase {
  const char* label;
  // No value means that the answer lacks the element, which is not the same as an element with
  // empty text: the first gives S_FALSE and no string, the second S_OK and an empty one.
  std::optional<std::string> answer;
  std::vector<Property> props;
  HRESULT hr;
  const char16_t* url;  // nullptr: no value written
};

TEST_P(CatalogOverTransport, TokenServiceUrlFollowsTheHttpsRule) {
  // An https address passes whatever the letter case of its scheme. A plain http one is refused
  // only when "ANONYMOUS" is false, which means that credentials would go there, and
  // "ALLOWINSECURETOKENURL" lifts the refusal while "SupportsRSA" does not. An accepted address
  // gets a final slash if it lacks one, but the single character "t" and the empty text stay as
  // they are.
  const TokenCase cases[] = {
      {"https gets a slash", "https://site.test/tokens", {}, S_OK, u"https://site.test/tokens/"},
      {"https keeps its slash", "HTTPS://site.test/t/", {{u"ANONYMOUS", Bool(false)}}, S_OK,
       u"HTTPS://site.test/t/"},
      {"http with credentials", "http://site.test/tokens", {{u"ANONYMOUS", Bool(false)}},
       E_LTV_INSECURE_TOKENSERVICE_URL, nullptr},
      {"a public key waives nothing", "http://site.test/tokens",
       {{u"ANONYMOUS", Bool(false)}, {u"SupportsRSA", Bool(true)}},
       E_LTV_INSECURE_TOKENSERVICE_URL, nullptr},
      {"http allowed by the caller", "http://site.test/tokens",
       {{u"ANONYMOUS", Bool(false)}, {u"ALLOWINSECURETOKENURL", Bool(true)}}, S_OK,
       u"http://site.test/tokens/"},
      {"http without credentials", "http://site.test/tokens", {{u"ANONYMOUS", Bool(true)}}, S_OK,
       u"http://site.test/tokens/"},
      {"http, anonymous not said", "http://site.test/tokens", {}, S_OK,
       u"http://site.test/tokens/"},
      {"one character", "t", {}, S_OK, u"t"},
      {"empty", "", {{u"ANONYMOUS", Bool(false)}}, S_OK, u""},
      {"no element", std::nullopt, {}, S_FALSE, nullptr},
  };
  for (const TokenCase& c : cases) {
    SCOPED_TRACE(c.label);
    Site().SetTokenServiceUrl(c.answer);
    ComPtr<IMessageChannel> channel = Channel();
    ComPtr<IPropertySet> props;
    ASSERT_EQ(channel->get_Properties(props.Put()), S_OK);
    // The properties go into the set taken back from the channel, after the channel was built. The
    // proxy therefore has to judge the address by the channel's properties at the time of the
    // question.
    for (const auto& [name, value] : c.props) SetProperty(props.Get(), name, value);
    SetErrorInfo(0, nullptr);
    Bstr url;
    EXPECT_EQ(Catalog(channel)->GetTokenServiceURL(url.Put()), c.hr);
    if (c.url) {
      ASSERT_NE(url.Get(), nullptr);
      // Tells an empty string from no string: the "empty" case must yield a value, whereas refused
      // and absent addresses leave the pointer null.
      EXPECT_EQ(url.View(), c.url);
    } else {
      EXPECT_EQ(url.Get(), nullptr);
    }
    if (c.hr == E_LTV_INSECURE_TOKENSERVICE_URL) {
      EXPECT_EQ(ThreadErrorText(), u"Insecure (non-https) Token Service URL.");
    }
  }
  // The log is not cleared between the cases, so the last call belongs to the final one. The
  // message is checked once because it does not depend on the answer.
  const auto calls = Site().CatalogCalls();
  ASSERT_FALSE(calls.empty());
  EXPECT_EQ(calls.back().method, "GetTokenServiceURL");
  EXPECT_EQ(calls.back().messageNamespace, Utf8(c_xml_ns_quor));
}

// A plain-http token service URL that the catalog named gets no credentials either: the request
// component refuses it before anything is sent, as it refuses one a caller gives.
TEST_P(CatalogOverTransport, ALearnedPlainHttpTokenServiceGetsNoCredentials) {
  // The token service lives on the same server as the catalog, so its address is http or https
  // according to the test's parameter.
  Site().SetTokenServiceUrl(Site().Server().Url("/sharing/tokens/"));
  Site().Server().ServeTokens("/sharing/tokens/", "ann", "secret", "tok");
  ComPtr<IMessageChannel> channel = Channel();
  Bstr url;
  // Succeeds over plain http too, because nothing has said yet that the caller is not anonymous.
  // The user and password are added after this, so the later refusal has to come from the request
  // component.
  ASSERT_EQ(Catalog(channel)->GetTokenServiceURL(url.Put()), S_OK);
  ComPtr<IPropertySet> props;
  ASSERT_EQ(channel->get_Properties(props.Put()), S_OK);
  SetProperty(props.Get(), u"TOKENSERVICEURL", Text(url.Get()));
  SetProperty(props.Get(), u"USER", Text(u"ann"));
  SetProperty(props.Get(), u"PASSWORD", Text(u"secret"));
  LONG version = 0;
  // Over http the request fails before the token service is contacted, hence no logged request
  // there. Over https one token is fetched and the question succeeds.
  const HRESULT expected = GetParam() == ServerTls::None ? E_HTTP_HTTPS_REQUIRED : S_OK;
  EXPECT_EQ(Catalog(channel)->GetMessageVersion(&version), expected);
  EXPECT_EQ(Site().Server().RequestsTo("/sharing/tokens/").size(),
            GetParam() == ServerTls::None ? 0u : 1u);
}

INSTANTIATE_TEST_SUITE_P(Transports, CatalogOverTransport,
                         ::testing::Values(ServerTls::None, ServerTls::CaSigned),
                         [](const auto& info) {
                           // Names the two runs "Http" and "Https" in the test output, where a
                           // bare index would appear otherwise.
                           return std::string(info.param == ServerTls::None ? "Http" : "Https");
                         });

TEST(ServiceCatalogProxyTest, HoldsItsUrlChannelAndNamespace) {
  auto proxy = CreateByClsid<IMessageProxy>(CLSID_ServiceCatalogProxy);
  ASSERT_TRUE(proxy);
  EXPECT_TRUE(proxy.TryAs<IServiceCatalog>());
  EXPECT_TRUE(proxy.TryAs<IServiceCatalog2>());
  ComPtr<IMessageChannel> channel;
  // Asking for a channel that was not set is no error: the call returns S_OK with a null pointer,
  // and the URL is likewise empty. A caller has to test the pointer itself.
  EXPECT_EQ(proxy->get_Channel(channel.Put()), S_OK);
  EXPECT_FALSE(channel);
  EXPECT_EQ(proxy->get_Channel(nullptr), E_POINTER);
  Bstr url;
  EXPECT_EQ(proxy->get_URL(url.Put()), S_OK);
  EXPECT_TRUE(url.Empty());
  EXPECT_EQ(proxy->put_URL(nullptr), E_POINTER);
  EXPECT_EQ(proxy->put_URL(Bstr(u"http://127.0.0.1:1/services").Get()), S_OK);
  EXPECT_EQ(proxy->get_URL(url.Put()), S_OK);
  EXPECT_EQ(url.View(), u"http://127.0.0.1:1/services");
  ComPtr<IMessageChannel> given;
  ASSERT_EQ(BqCreateInstance(CLSID_HttpRequester, given.Put()), S_OK);
  EXPECT_EQ(proxy->put_Channel(given.Get()), S_OK);
  EXPECT_EQ(proxy->get_Channel(channel.Put()), S_OK);
  // The same object comes back, not an equal one, so changes to the channel's properties reach the
  // proxy.
  EXPECT_EQ(channel.Get(), given.Get());
  // A null channel is allowed and removes the current one, whereas a null URL is refused with
  // E_POINTER.
  EXPECT_EQ(proxy->put_Channel(nullptr), S_OK);
  EXPECT_EQ(proxy->get_Channel(channel.Put()), S_OK);
  EXPECT_FALSE(channel);
}

TEST(ServiceCatalogProxyTest, EveryQuestionNeedsAUrlAndAChannel) {
  ComPtr<IMessageChannel> channel;
  ASSERT_EQ(BqCreateInstance(CLSID_HttpRequester, channel.Put()), S_OK);
  // Each round supplies one half of what a question needs. A fresh proxy per round keeps the
  // channel of the first from completing the URL of the second.
  for (int setup = 0; setup < 2; ++setup) {
    SCOPED_TRACE(setup == 0 ? "channel without URL" : "URL without channel");
    auto catalog = CreateByClsid<IServiceCatalog3>(CLSID_ServiceCatalogProxy);
    auto proxy = catalog.TryAs<IMessageProxy>();
    if (setup == 0) proxy->put_Channel(channel.Get());
    if (setup == 1) proxy->put_URL(Bstr(u"http://127.0.0.1:1/services").Get());
    ComPtr<IServiceDescriptionArray> descriptions;
    ComPtr<IStringList> folders;
    LONG value = -7;
    VARIANT_BOOL flag = VARIANT_FALSE;
    Bstr url;
    EXPECT_EQ(catalog->GetServiceDescriptions(descriptions.Put()), E_UNEXPECTED);
    EXPECT_EQ(catalog->GetServiceDescriptionsEx(nullptr, descriptions.Put()), E_UNEXPECTED);
    EXPECT_EQ(catalog->GetFolders(nullptr, folders.Put()), E_UNEXPECTED);
    EXPECT_EQ(catalog->GetMessageVersion(&value), E_UNEXPECTED);
    EXPECT_EQ(catalog->GetMessageFormats(&value), E_UNEXPECTED);
    EXPECT_EQ(catalog->RequiresTokens(&flag), E_UNEXPECTED);
    EXPECT_EQ(catalog->GetTokenServiceURL(url.Put()), E_UNEXPECTED);
    // Neither GetMessageVersion nor GetMessageFormats touched the variable on failure.
    EXPECT_EQ(value, -7);
    // The result pointer is checked before the setup: these calls would otherwise give
    // E_UNEXPECTED like the ones above.
    EXPECT_EQ(catalog->GetServiceDescriptions(nullptr), E_POINTER);
    EXPECT_EQ(catalog->GetMessageVersion(nullptr), E_POINTER);
    EXPECT_EQ(catalog->GetTokenServiceURL(nullptr), E_POINTER);
  }
}

TEST(ServiceCatalogProxyTest, ARedirectedCatalogIsFollowedToHttps) {
  LocalTestSite secure(ServerTls::CaSigned);
  LocalTestSite plain(ServerTls::None);
  // 307 keeps the method and the message; 301 and 302 would turn the POST into a GET.
  plain.RedirectCatalog(secure.CatalogUrl(), 307);
  // Set on the https site only. "10.0" reads as 5, so a version of 5 shows that the answer came
  // from the far end of the redirect.
  secure.SetMessageVersion("10.0");
  ComPtr<IMessageChannel> channel;
  ASSERT_EQ(BqCreateInstance(CLSID_HttpRequester, channel.Put()), S_OK);
  // The first hop is plain http and needs no certificate; the CA is there for the https site the
  // channel is sent on to.
  ComPtr<IPropertySet> props = MakeProperties(
      {{u"LTV_CA_FILE",
        Text(Bstr::FromUtf8(TestCertificates::Get().authority.certificate).Get())}});
  ASSERT_EQ(channel->put_Properties(props.Get()), S_OK);
  auto catalog = CreateByClsid<IServiceCatalog3>(CLSID_ServiceCatalogProxy);
  catalog.TryAs<IMessageProxy>()->put_URL(Bstr::FromUtf8(plain.CatalogUrl()).Get());
  catalog.TryAs<IMessageProxy>()->put_Channel(channel.Get());
  LONG version = 0;
  EXPECT_EQ(catalog->GetMessageVersion(&version), S_OK);
  EXPECT_EQ(version, 5);
  // The message arrived there once and as a readable catalog call, so its method and body survived
  // the redirect.
  EXPECT_EQ(secure.CatalogCalls().size(), 1u);
}

// Without the added CA the test site's certificate is not trusted: the setting does the work,
// from the property set or from the environment, and never turns checking off.
TEST(ServiceCatalogProxyTest, TheTestCaIsTrustedOnlyThroughTheSetting) {
  LocalTestSite secure(ServerTls::CaSigned);
  // Builds a new channel and proxy for every question, so that no setting or open connection from
  // one attempt can help the next.
  auto ask = [&](std::initializer_list<Property> properties) {
    ComPtr<IMessageChannel> channel;
    EXPECT_EQ(BqCreateInstance(CLSID_HttpRequester, channel.Put()), S_OK);
    channel->put_Properties(MakeProperties(properties).Get());
    auto catalog = CreateByClsid<IServiceCatalog3>(CLSID_ServiceCatalogProxy);
    catalog.TryAs<IMessageProxy>()->put_URL(Bstr::FromUtf8(secure.CatalogUrl()).Get());
    catalog.TryAs<IMessageProxy>()->put_Channel(channel.Get());
    LONG version = 0;
    return catalog->GetMessageVersion(&version);
  };
  const std::string ca = TestCertificates::Get().authority.certificate;
  EXPECT_EQ(ask({}), E_HTTP_CERTIFICATE_ERROR);
  // A CA file that cannot be read is an error of its own, different from an untrusted certificate.
  // The request fails and does not go on without the file.
  EXPECT_EQ(ask({{u"LTV_CA_FILE", Text(u"/nonexistent/ca.pem")}}), platform::E_HTTP_TLS_ERROR);
  // The environment belongs to the whole process, so the variable is removed right after the one
  // question that needs it. Left in place, it would also supply the CA to the checks and tests
  // that follow.
  ASSERT_EQ(setenv("LTV_CA_FILE", ca.c_str(), 1), 0);
  EXPECT_EQ(ask({}), S_OK);
  unsetenv("LTV_CA_FILE");
  // The other test certificates stay untrusted with the CA added.
  LocalTestSite selfSigned(ServerTls::SelfSigned);
  ComPtr<IMessageChannel> channel;
  ASSERT_EQ(BqCreateInstance(CLSID_HttpRequester, channel.Put()), S_OK);
  channel->put_Properties(
      MakeProperties({{u"LTV_CA_FILE", Text(Bstr::FromUtf8(ca).Get())}}).Get());
  auto catalog = CreateByClsid<IServiceCatalog3>(CLSID_ServiceCatalogProxy);
  catalog.TryAs<IMessageProxy>()->put_URL(Bstr::FromUtf8(selfSigned.CatalogUrl()).Get());
  catalog.TryAs<IMessageProxy>()->put_Channel(channel.Get());
  LONG version = 0;
  // The CA is set correctly here, yet it did not issue this certificate. Adding a CA widens trust
  // by what that CA has signed and leaves the check itself in force.
  EXPECT_EQ(catalog->GetMessageVersion(&version), E_HTTP_CERTIFICATE_ERROR);
}

}  // namespace
}  // namespace ltv::test
