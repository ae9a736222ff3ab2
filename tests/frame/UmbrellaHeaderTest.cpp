// The umbrella header alone is enough to write a host.
#include <LTVClient/LTVClient.h>
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <type_traits>

namespace {

TEST(UmbrellaHeader, DeclaresTheIdentitiesAndResultCodes) {
  EXPECT_EQ(CLSID_LTVServerConnection.Data1, 0xB49DEFD0u);
  EXPECT_EQ(IID_IEnumBSTR.Data1, 0x18A45BA8u);
  EXPECT_EQ(IID_IClassID.Data1, 0x9F9650F1u);
  // HRESULT is signed and failure codes have the top bit set, so the cast lets the code be
  // compared with an unsigned literal.
  EXPECT_EQ(static_cast<std::uint32_t>(E_LTV_USER_CANCELLED), 0x80040901u);
  EXPECT_EQ(sizeof(VARIANT), 24u);
  // LONG must stay 32 bits wide even where the compiler's own long has 64, and OLECHAR must match
  // the 16-bit units of u"" literals.
  EXPECT_EQ(sizeof(LONG), 4u);
  EXPECT_EQ(sizeof(OLECHAR), 2u);
}

// The exports, the registry functions, the platform's interfaces and the dialog host come with it.
TEST(UmbrellaHeader, DeclaresTheExportsAndThePlatformInterfaces) {
  // These checks run at compile time: decltype does not evaluate its operand, so no export or
  // registry function is called.
  static_assert(std::is_same_v<decltype(&quorDllRegisterServer), HRESULT (*)()>);
  static_assert(
      std::is_same_v<decltype(&DllGetClassObject), HRESULT (*)(REFCLSID, REFIID, LPVOID*)>);
  static_assert(std::is_same_v<decltype(&RegSetValueExW),
                               LONG (*)(HKEY, LPCWSTR, DWORD, DWORD, const BYTE*, DWORD)>);
  // The trait needs a complete class type, so a mere forward declaration in the umbrella header
  // would not compile here.
  static_assert(std::is_abstract_v<ltv::platform::DialogDriver>);
  EXPECT_EQ(IidOf<IPropertySet>(), IID_IPropertySet);
  EXPECT_EQ(IidOf<IStream>(), IID_IStream);
  EXPECT_EQ(IidOf<IJsonObject>(), IID_IJsonObject);
  EXPECT_EQ(IidOf<IRestRequester>(), IID_IRestRequester);
  EXPECT_EQ(IidOf<IXmlStream>(), IID_IXmlStream);
}

// A host reaches the document namespaces of every version, and the password encryption.
TEST(UmbrellaHeader, DeclaresTheDocumentNamespacesAndTheEncryption) {
  using ltv::platform::XmlNamespaceUtil;
  EXPECT_EQ(std::u16string(ltv::platform::c_xml_doc_ns_property), u"DocumentNamespace");
  EXPECT_EQ(XmlNamespaceUtil::MapVersionToNamespace(1), ltv::platform::c_xml_ns_quor_90);
  // Together with the next check this is a round trip: the newest version maps to the current
  // namespace, and that namespace maps back to the newest version.
  EXPECT_EQ(XmlNamespaceUtil::MapVersionToNamespace(XmlNamespaceUtil::kNewestVersion),
            ltv::platform::c_xml_ns_quor);
  EXPECT_EQ(XmlNamespaceUtil::MapStringToServerVersion(ltv::platform::c_xml_ns_quor),
            XmlNamespaceUtil::kNewestVersion);
  // The cast picks the EncryptString overload with exactly this signature and fails to compile if
  // there is none. Nothing is encrypted here.
  static_assert(
      std::is_same_v<
          decltype(static_cast<HRESULT (ltv::platform::Encrypt::*)(const char16_t*, VARIANT*)>(
              &ltv::platform::Encrypt::EncryptString)),
          HRESULT (ltv::platform::Encrypt::*)(const char16_t*, VARIANT*)>);
}

}  // namespace
