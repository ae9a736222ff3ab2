// Every interface and class identity the library defines matches the published table below, so a
// host that asks by the published GUID reaches the interface or class. The header scan covers every
// IID_, CLSID_ and CATID_ definition under include/ and platform/, so a class added later cannot
// drift either.
#include <LTVClient/LTVClient.h>
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

namespace {

// Checks GUIDs from two sources, header text parsed with a regular expression and constants
// compiled into the test, against one table of names and strings. Both sources pass through
// Format, so a comparison is between two strings in the same spelling. Published and ScanHeaders
// build their containers on first use and keep them for the rest of the run, so the tests can run
// in any order and share one pass over the disk. The second test needs no table: it compares the
// header definitions with one another.
struct PublishedGuid {
  // Because the prefix is dropped, definitions of different kinds with the same remaining name are
  // checked against the same row. An interface and its class stay apart only through the names
  // themselves: IID_IExtent looks up "IExtent", CLSID_Extent would look up "Extent", and both rows
  // exist.
  const char* name;  // the interface or class name, without IID_/CLSID_/CATID_
  // Comparison is by text, so the spelling must be what Format prints: 36 characters grouped
  // 8-4-4-4-12. A lower-case digit or a brace here would fail the test even though the GUID is the
  // same.
  const char* guid;  // as published, upper case, without braces
};

// Row order carries no meaning, since Published copies the rows into a map, but a name must occur
// only once. A header identity is compared with a published value only if its name has a row here,
// so a new interface or class needs a row as well as its definition. A row whose name is defined
// in no header is not reported by name; it merely adds nothing to the count of comparisons.
constexpr PublishedGuid kPublished[] = {
    {"CachingStatusInfo", "5F0CEA84-CC67-495A-B26A-8DC622BE1B9A"},
    {"CachingStatusInfos", "23DD1D93-9FE6-4A15-994D-B4C4F18F5EC7"},
    {"CatalogRequestMessage", "5FAC2741-5EF9-47D8-AFB5-5EE5E679143C"},
    {"ComponentLocator", "8A626D49-5F5E-47D9-9463-0B802E9C4167"},
    {"ConfigurationHelper", "7AE32797-706D-4697-B0D1-097B981954F7"},
    {"ConnectDialog", "25DE46B1-D417-4A0D-8CE9-13476C06538D"},
    {"DataStoreHelper", "3E0B84E2-847D-4100-8618-0CBF98F73C4F"},
    {"DatabaseWorkspaceName", "5A350011-E371-11D1-AA82-00C04FA33A15"},
    {"DatasetTypeNames", "48F71B4D-72CE-42AA-A45C-5C180F6E78E8"},
    {"Extent", "30707212-52D5-11D0-A8F2-00608C85EDE5"},
    {"FileStream", "381D1AA1-C06F-11D2-9F82-00C04F8ED211"},
    {"HttpRequest", "82CF60FC-33EA-453F-A99D-C735EB0A8CAE"},
    {"HttpRequester", "97439730-B15C-4E9A-A514-DE7DC3CF9251"},
    {"IAdminUploader", "657E7708-500D-47EC-8E96-2327083ECDC0"},
    {"IAdminUploadsClient", "2362AD5F-C545-4BD8-B538-557A1C5B89F1"},
    {"ICachingStatusInfo", "30A800BC-0CBE-4AFA-BE04-145295422B2B"},
    {"ICachingStatusInfos", "DFA203EA-5576-45E5-B2B4-0CEEB1F8344A"},
    {"ICatRegister", "0002E012-0000-0000-C000-000000000046"},
    {"IClassFactory", "00000001-0000-0000-C000-000000000046"},
    {"IClassID", "9F9650F1-5F49-4041-BA0F-D10BAFF1D7BC"},
    {"IClone", "9BFF8AEB-E415-11D0-943C-080009EEBECB"},
    {"IConfigurationHelper", "7C58FA81-D4DE-4738-B6C6-584C7010C879"},
    {"IDataStoreHelper", "7D6332FB-5454-428A-AC19-863E30331367"},
    {"IDatabaseWorkspaceFactory", "F173FC17-D63A-11D1-AA81-00C04FA33A15"},
    {"IDatabaseWorkspaceName", "05FC30E9-3007-11D4-8140-00C04F686238"},
    {"IDatasetTypeNames", "BD65B611-AA51-462F-A11A-B0BA223D9E9C"},
    {"IDocumentVersionSupport", "C9E7A782-3DDC-411F-8A66-908C579F123D"},
    {"IEnumBSTR", "18A45BA8-1266-11D1-86AD-0000F8751720"},
    {"IEnumCustomServerObjectExtensionType", "B31099C4-A6D4-46A2-A843-D459804EAD34"},
    {"IEnumLHBFederatedServerInfo", "B87021E1-4B1F-40FC-B4A5-27241889AB7C"},
    {"IEnumLHBGroupInfo", "0C4579C2-77C6-465A-8135-AD2590C921D3"},
    {"IEnumLTVServerConnectionName", "4F11971A-F293-47A4-ACF2-FEF737FB71F4"},
    {"IEnumMeridonCluster", "CE00BA0E-41EB-4A8B-B10C-D4EA78A2C060"},
    {"IEnumMeridonDataSpaceItem", "BD28C55C-18AC-401B-ABEB-264E9D193899"},
    {"IEnumMeridonServerLicenseItem", "CA15FB9D-8322-4EC8-9E98-6553D196C378"},
    {"IEnumServerDirectory", "4250C367-25DC-426C-AE90-817A8E892DB5"},
    {"IEnumServerMachine", "0F89530A-8BA4-4AB6-9B4A-78541EE88525"},
    {"IEnumServerObjectConfiguration", "815FED35-EC76-432C-9FB0-9EAD763D2F50"},
    {"IEnumServerObjectConfigurationInfo", "B810B79F-1777-4555-886D-DC6297FB2891"},
    {"IEnumServerObjectExtensionType", "3A2ED9B4-BA20-47E8-8052-2E00A8E86869"},
    {"IEnumServerObjectType", "E7FE5EAB-11EC-49AA-80F4-34AA200913B0"},
    {"IEnumUploadItem", "F00D29B6-E9D5-4AC2-A8C7-7C8338CF88C6"},
    {"IEnumVDPDataSourceMappingInfo", "093D1012-A50D-44F9-BACB-E8A34F95FF5B"},
    {"IErrorInfo", "1CF2B120-547D-101B-8E65-08002B2BD119"},
    {"IExtent", "1B077914-38C5-11D0-92D2-00805F7C28B0"},
    {"IFileDownloader", "A6713ABA-F2F7-474C-9B07-74639753CC28"},
    {"IFileStream", "381D1AA2-C06F-11D2-9F82-00C04F8ED211"},
    {"IHttpRequest", "843D0A02-0505-4EC6-ABA4-5906A17B47A9"},
    {"IHttpRequesterOptions", "A4AED16C-C41D-4132-AE29-8164C3B95AAD"},
    {"IHttpSender", "66C17075-1752-45DB-B045-B35E0B4B74AB"},
    {"IItemInfo", "506A8D89-C3AF-4C4B-8F03-8F83B36B5329"},
    {"IItemInfoFields", "9D3C440D-837E-4D7B-AB0D-60E8A4542000"},
    {"IItemInfoIO", "3C0BEE38-3036-4909-A1B5-36FD883D6346"},
    {"IJSONObjectSerialize", "6D7E3A0F-78EA-4859-AA1B-0D9245E9128C"},
    {"IJobErrorDescription", "CCCEF14F-C55F-4407-9579-DC6558C99C77"},
    {"IJobErrorDescriptions", "A81B6FAD-F86D-45C0-B503-AF2F2009DA62"},
    {"IJobLevelErrorInfo", "D27A4B9A-EE80-456E-B7E8-34B5AEEE8FF2"},
    {"IJobStatusInfo", "50F32C8C-994E-4A20-94D0-C2CA742047BF"},
    {"IJobStatusInfos", "CD571CDC-9A53-4848-8C96-42264DEBE699"},
    {"IJsonArray", "4ABE3BC0-6D3C-4FBA-9C55-C9AC7C32D9B1"},
    {"IJsonObject", "EEA70515-FA6B-4DEE-AB79-D7935BF3A838"},
    {"IJsonReader", "48105A80-E0DC-4D69-BB61-3DF74CAFA52C"},
    {"IJsonResponse", "6AC99A33-CD52-43EE-AAFD-9AC67C39E7DC"},
    {"IJsonValue", "A9A5DE92-E3C9-4940-B0F4-6D93CDF2602B"},
    {"ILHBEnumPortalHelperServerInfo", "0909C672-4F39-45B5-BAF3-1BA869FD7889"},
    {"ILHBEnumPortalHelperServiceInfo", "CB50230B-B658-458F-A6DC-B0A6AEB3A904"},
    {"ILHBFederatedServerInfo", "978EC66A-4793-40E2-BFE8-4734E15B3A53"},
    {"ILHBGroupInfo", "6F7142AC-EA6B-4083-8D8C-63446E8BB687"},
    {"ILHBPortalConnection", "7F9E05D4-265E-449A-838C-74A591BE6285"},
    {"ILHBPortalHelperServerInfo", "C1D41110-6C94-48D2-9E6D-7BE398CE64B2"},
    {"ILHBPortalHelperServiceInfo", "AA5F67DB-80FE-4DBB-9720-C560FD92D9FC"},
    {"ILHBServerObjectAdmin", "3E1B4C59-44C3-4B10-AECB-266B6F92AFA5"},
    {"ILHBServerObjectConfiguration", "FB4A3CF6-712B-40DB-BB77-C7486B8B6151"},
    {"ILHBServerObjectConfigurationImpl", "9E96D560-2231-4D59-A68F-2B4266E0E431"},
    {"ILHBServerObjectConfigurationInfo", "28CEE934-2BC1-49EB-AF21-F42C79266003"},
    {"ILHBSharingOptions", "D23AED07-3551-4FC4-9B2E-D43BFAC09EFB"},
    {"ILTVClientLogger", "C24A0EF9-85D4-4D7A-A880-18F159EEE6F4"},
    {"ILTVConnectionCache", "A2B69E48-3F84-48B2-AC0F-002208C1C2F7"},
    {"ILTVConnectionCacheImpl", "E95FE840-37B0-48A1-8A76-0BDE6253878F"},
    {"ILTVEnumServerObjectExtension", "0A148811-E154-4FB4-8D01-13AB96995BA4"},
    {"ILTVEnumServerObjectName", "E584B406-753E-4E29-B20B-FED66FA3EF3C"},
    {"ILTVServerConnection", "657F65FD-9795-40B4-B1CE-E235EF08614C"},
    {"ILTVServerConnection2", "6921C52D-0D14-4D2C-8A80-A7873C1306EA"},
    {"ILTVServerConnection3", "20E6A647-DE9E-4E4C-A301-640B9AB0D143"},
    {"ILTVServerConnection4", "B291FD85-B247-4AB0-85D0-2244688936FD"},
    {"ILTVServerConnectionAdmin", "2609D396-4C06-4C35-9AE3-DF690ED88506"},
    {"ILTVServerConnectionFactory", "6047C9FC-2D91-420A-A5A2-EB36B7E2FEA2"},
    {"ILTVServerConnectionFactory2", "0264CA94-B0EB-435F-9D3A-5FCC5DA0FBAE"},
    {"ILTVServerConnectionFactory3", "02D56C6D-9134-42C7-B6B0-6804A125B7A9"},
    {"ILTVServerConnectionFactoryImpl", "AAC92EA3-3911-42E2-B9D7-4D6B42E0206D"},
    {"ILTVServerConnectionFactoryImpl2", "D88FAC5C-E42D-4718-9F85-01AA85B2540E"},
    {"ILTVServerConnectionFactoryImpl3", "B224EF39-C702-4CDC-9E0B-F2F42223DDD7"},
    {"ILTVServerConnectionImpl", "5B38851D-36DE-47C9-B758-C5F8F77A9008"},
    {"ILTVServerConnectionImpl2", "78DADF02-5A2B-4AF8-A960-A3DF3B95A5FB"},
    {"ILTVServerConnectionName", "298CCE6A-4D86-40EE-8F4A-BEBC419B9A4D"},
    {"ILTVServerConnectionName2", "C65DC76B-B454-4B35-83EC-E9082B57A56F"},
    {"ILTVServerConnectionName3", "9FE30BFC-AA29-4763-BCC4-D9C1256427EA"},
    {"ILTVServerConnectionNameImpl", "49B05633-F190-424F-B8F7-89F68B311469"},
    {"ILTVServerObjectExtension", "E66D7800-81E0-4604-B602-25895C5B8955"},
    {"ILTVServerObjectName", "436BD37C-FE61-4A2E-9D74-1AE6FC8D654D"},
    {"ILTVServerObjectName2", "2F311F9A-50F9-45D4-9553-D781A08445E8"},
    {"ILTVServerObjectName3", "4B815919-7659-4A55-8608-26EB7D6B24F2"},
    {"ILTVServerObjectNameImpl", "CC1719AC-239A-441E-90F6-94C984557E3D"},
    {"ILanObjectManager", "425B0A5B-BF1B-4F0E-9E75-37324A12E5F9"},
    {"ILanObjectManagerAdmin", "2E3707F3-DAE3-45BA-AC15-47EF7EC69946"},
    {"ILanServerObjectSource", "E3702D73-FDA5-4733-95D9-8B2463D07B62"},
    {"IMeridonCluster", "61087A2A-2342-4548-A65D-504AFA0DFCB6"},
    {"IMeridonClusterProtocol", "9C945A6D-0AB0-4025-955A-0E2B05878580"},
    {"IMeridonDataSpaceItem", "EFF9370B-C415-4292-8723-E049ECFC177E"},
    {"IMeridonDataStoreConfiguration", "E1B8FAAD-FB51-41BC-9B0F-B8E69217172E"},
    {"IMeridonDefaultServerTypes", "6BEE8AFC-D968-4BA2-A064-C83CC7775F5C"},
    {"IMeridonIndexingStatus", "219024AB-B5DF-4A95-88CC-C2FA5F670328"},
    {"IMeridonPortalItemRef", "DC620B75-1D14-4AB9-998C-77F0DBF31B65"},
    {"IMeridonPortalItemRefs", "C1117EBF-6588-4B89-A38D-7910645E0A11"},
    {"IMeridonServerConfigStore", "01EBE761-5D94-44BA-915E-3B643EC72251"},
    {"IMeridonServerLicense", "08AABAB4-8A55-45B0-90EB-4E498404CF98"},
    {"IMeridonServerLicenseExtension", "B59B3BDA-A8D0-4810-BA07-B694C065B211"},
    {"IMeridonServerLicenseItem", "FCD15F27-5309-4741-A07E-15C68437CA14"},
    {"IMeridonServerLogSettings", "87D9AD03-0A81-40AA-8029-CFDEB9F371B3"},
    {"IMeridonServerMachineStatistics", "EA2B53D0-F684-4016-9BA0-CAEEFED606F9"},
    {"IMeridonServerObjectAdmin", "2E0AAB50-42F9-4893-AFF1-1EABF14FF405"},
    {"IMeridonServerObjectConfiguration", "43AC0456-8549-4893-ACD5-1669A83B6080"},
    {"IMeridonServerObjectConfigurationInfo", "ECE91487-136A-451E-8F28-7946D15A1A93"},
    {"IMeridonServicePortalProperties", "7334D52B-EEA9-44BB-B4EC-8C53C40D0A21"},
    {"IMeridonServiceStatistics", "2B767789-4AD2-4390-B357-8F0C32123C6F"},
    {"IMessageChannel", "EB641B44-CC96-43D8-8591-0FBC8A709E75"},
    {"IMessageProxy", "7FFB09DE-025F-4437-B9E3-8A7721E286C0"},
    {"IMetadata", "5DE04A82-24E4-11D3-A641-0008C7D3AE50"},
    {"IMetadataEdit", "97FDB978-62A4-49C5-8252-B07837B33EE9"},
    {"IName", "4BA33331-D55F-11D1-8882-0000F877762D"},
    {"INamedObject", "17CDFF93-5FC6-4292-A96E-421026FC6AE4"},
    {"INoPersistInLintraDocument", "4BF42172-9DCE-4E03-A974-6C161F94293A"},
    {"IOleDbWorkspaceFactory", "1AE253D9-675E-48EB-958F-68554CBF26D3"},
    {"IPersist", "0000010C-0000-0000-C000-000000000046"},
    {"IPersistStream", "00000109-0000-0000-C000-000000000046"},
    {"IPlugInWorkspaceFactory", "0192D931-EE27-45B4-8881-BAB13B4BE91E"},
    {"IPortalItemUploader", "C0A38FAC-5DDA-4548-917A-C40F2C48B310"},
    {"IPortalSession", "E916BBB7-5417-4B19-8425-37BE13DE9AFE"},
    {"IPortalSignIn", "C0477B53-8850-4232-9A95-0FF1C259B2FE"},
    {"IProgressStepper", "CCDAD2C7-8EBC-11D1-8732-0000F8751720"},
    {"IPropertySet", "F0BA6ABC-8E9F-11D0-B4AB-0000F8037368"},
    {"IProxyCredentialsStore", "E724E8B4-F2FB-40EA-BF7E-EB296DB6ACDA"},
    {"IRESTParameters", "6BCC700E-C632-48E8-A86D-F2768BD40710"},
    {"IRESTServerObjectAdmin", "F21F82A2-6317-4A00-9877-8431C74A6707"},
    {"IRESTServerObjectAdminImpl", "34855A2F-34B6-4ADC-95E6-0D0394FBF4ED"},
    {"IReplicaDescription", "A64E67F0-91D2-4B3F-8553-BC9F641CBC37"},
    {"IRequestMessage", "E4E5591D-C47E-4A2D-856E-8A1847547A97"},
    {"IRequestParameterList", "DB134CC2-6CAD-492A-A019-98CD2BBD59C8"},
    {"IRequestTimeout", "A8ABB554-0DEA-48C5-A1C8-76714F8A27F8"},
    {"IRestRequester", "F3187322-24C0-4A07-96D1-6C74EDC0E9BF"},
    {"ISVCConfiguration", "E257190F-269B-4A89-9192-644A8B6DA7EE"},
    {"ISVCConfigurationDefinition", "29CB39EC-BDBC-40A9-BD38-5EFE7DF51E98"},
    {"ISVCConfigurations", "FA918188-6273-4162-8E79-EB9FCD7C9874"},
    {"ISVCDatabase", "B89EB449-613C-4F22-A34A-1ADB6265168D"},
    {"ISVCDatabases", "FF5EAD9A-DAD2-4215-B944-D6FDCE1DED8A"},
    {"ISVCDataset", "9F16C651-E44F-4CDA-B721-E2FC72E2091E"},
    {"ISVCDatasets", "A0962739-4EA3-4389-88DD-9E287D38272F"},
    {"ISVCExtension", "CEF83214-8A41-4F2F-84AE-9ABCE916BDA0"},
    {"ISVCExtensions", "EA87FAA4-7BCC-4B98-93A3-2FFDBFA970FD"},
    {"ISVCFile", "41E8A915-7453-4E44-BA7E-C641A8F6D328"},
    {"ISVCFiles", "1BF6F409-26D4-4722-B62B-AEBA54DD11B1"},
    {"ISVCFolder", "4A833BA0-076B-4CE3-9218-258D251792DB"},
    {"ISVCFolders", "4DB38467-06AD-4EA6-93C4-571A2313D961"},
    {"ISVCInitialCache", "7034F902-6604-48D1-BD1B-0F2CDA3DCC07"},
    {"ISVCInitialCacheInfo", "399371DC-9BC4-4C58-895E-54A1A8B20C17"},
    {"ISVCInitialCacheInfos", "FAA9DD1F-A5C5-410F-A6CD-EBDF02EE7C97"},
    {"ISVCManifest", "58A48931-5E41-439A-A69F-065033D711B3"},
    {"ISVCReplica", "C3ED87A5-7061-4BDB-9479-BEB9690CB432"},
    {"ISVCReplicas", "9F85C5A9-28FC-4818-8B92-41F1F1258C06"},
    {"ISVCResource", "07C4BC7B-1B41-4972-A54F-A0D6DB9DA8EE"},
    {"ISVCResources", "164D7457-4D6E-497B-839C-2042B45CCF01"},
    {"ISVCServerItem", "4B4DBFC9-43D5-42A2-A976-10D0A699768C"},
    {"ISecurityDialogImpl", "1326EDF4-B0A3-47CF-8CF1-B8C3AC885A87"},
    {"IServerDirectory", "E7402A4C-0962-4E2E-BA8F-E90B6DABFCB2"},
    {"IServerDirectory2", "F284D482-F71B-4542-9C93-1DC4B7E79881"},
    {"IServerDirectory3", "2F2823A9-97D5-4287-BCEC-0D9802A4B115"},
    {"IServerDirectoryImpl", "A98F6C97-9777-4FE8-ADF9-F775D685ADFF"},
    {"IServerHelper", "7BAAE10C-1933-45BE-A723-E71C9D6B6941"},
    {"IServerMachine", "2DBBD5D1-193F-4CB0-893F-98DFFFDADF1F"},
    {"IServerMachine2", "7CDDDB35-6819-41F6-B2C3-8197F95F65B0"},
    {"IServerMachine3", "C0445F7E-124C-487D-A364-6506E3574865"},
    {"IServerMachineImpl", "B028DB3A-73B9-4BF8-851C-0916A43A7126"},
    {"IServerObjectAdmin", "01F6DB39-6458-4C12-BCC7-30F1021075E2"},
    {"IServerObjectAdmin2", "4BC97A90-0B03-478C-8EB8-2BA647297BF7"},
    {"IServerObjectAdmin3", "E5079624-E7C9-4B12-9DF7-2BC1C341A2B7"},
    {"IServerObjectAdmin4", "6FA1268D-0DD4-46B6-B890-02E20FC6341F"},
    {"IServerObjectAdmin5", "A7B0B4B3-1001-49AD-AD44-AA6441D7300A"},
    {"IServerObjectAdmin6", "DC0E02CD-E386-4324-B31F-56B2C5D22363"},
    {"IServerObjectConfiguration", "832DAB4C-A03D-429E-8C14-401E3F807284"},
    {"IServerObjectConfiguration2", "2D81B707-95B1-4EFA-A0FA-5AB49B051D0B"},
    {"IServerObjectConfiguration3", "35BCF76E-686F-4CB2-B0B8-F615754E79D3"},
    {"IServerObjectConfiguration4", "AC7687E9-A00E-4281-ABAA-B889A5D7B1A6"},
    {"IServerObjectConfiguration5", "6CA0FE13-3ACF-49E5-9632-2381A96CA0AE"},
    {"IServerObjectConfigurationImpl", "3AF5C1A6-93B8-4A8A-837E-E4C611A37F6E"},
    {"IServerObjectConfigurationImpl2", "7462CEFF-BDB1-4919-9EBE-AE6064A2986D"},
    {"IServerObjectConfigurationImpl3", "451100E9-4F98-4AD3-BD69-2ECDABBD0B5D"},
    {"IServerObjectConfigurationInfo", "6C7EEC75-0D7D-4EC1-8B58-4D88F11FD4FA"},
    {"IServerObjectConfigurationInfo2", "765EE3DB-2A65-41ED-9619-482BBC48192D"},
    {"IServerObjectConfigurationInfoImpl", "148524BC-F731-4194-81E1-3270B4C9A6A3"},
    {"IServerObjectConfigurationStatus", "096B178F-2576-4AEF-9CFA-8107D529BBFF"},
    {"IServerObjectConfigurationStatusImpl", "DA8A8943-BDC3-4ABC-9B00-8000B72A3EAD"},
    {"IServerObjectExtensionType", "47CB8511-3AA6-4DA6-9095-B6F70237ACEE"},
    {"IServerObjectExtensionType2", "552ACCD0-D000-49A7-BEEF-BF9849B22141"},
    {"IServerObjectExtensionType3", "BC0EECAB-48DD-439E-8ECA-F2C4E3F37BEB"},
    {"IServerObjectExtensionTypeImpl", "838F5A1F-B7BF-4657-8F7B-34349F8EC477"},
    {"IServerObjectProxy", "7C25FB69-EAC4-433C-B08C-7AE39E83FFBD"},
    {"IServerObjectProxyInit", "9E9FF602-DC36-40A3-8E14-BC320C168ED7"},
    {"IServerObjectProxyType", "FBB35630-AF4A-4423-976A-762D53991E5E"},
    {"IServerObjectType", "9AD7BECA-FBC3-494A-BEC6-790FF0E6946E"},
    {"IServerObjectType2", "42472792-5345-4B93-B132-3977C24BACB4"},
    {"IServerObjectType3", "C54DD682-295A-4F38-93E3-7DA20DCA88C8"},
    {"IServerObjectType4", "6640B74D-69CE-4D7F-8222-AD46936C1799"},
    {"IServerObjectTypeImpl", "948A777F-62B5-4885-A570-463371AEC539"},
    {"IServiceCatalog", "89D60975-FDCF-4CEA-B981-73FE406A2D2B"},
    {"IServiceCatalog2", "46C52546-7C26-477F-BDC1-B1C254625F81"},
    {"IServiceCatalog3", "BB163DC2-8EC3-4536-8B0C-7FFE7B91B7B0"},
    {"IServiceDefinitionIO", "24DE878E-7484-4028-A913-6D21D5540C7F"},
    {"IServiceDescription", "99EA4F91-10A1-4901-A695-86E31090F3C1"},
    {"IServiceDescription2", "081C203C-3B90-4DE2-AF43-7C30BBFE22E9"},
    {"IServiceDescription3", "E6CE2E4A-2F2B-4D2B-82B8-85FA5AECFFBC"},
    {"IServiceDescriptionArray", "EEF9BC6F-4560-43AB-9D8C-F8EADFAD5C70"},
    {"IServiceUploader", "0FB7B5A0-F5C5-412B-AA10-8D34B2D583D9"},
    {"IServiceUploadsClient", "DDCBDAAC-B932-4279-A2C1-5A151632B793"},
    {"ISetDefaultLtvConnectionInfo", "DF667332-0E2B-49BF-9DF9-BA8B15A37601"},
    {"ISingleton", "932AB930-A190-11D1-8467-0000F875B9C6"},
    {"IStringList", "206216C9-7253-4A4D-92DD-60329FD9D792"},
    {"ISupportErrorInfo", "DF0B3D60-548F-101B-8E65-08002B2BD119"},
    {"ITimedPrompt", "32D4C328-E473-4615-922C-63C108F55E60"},
    {"IUploadItem", "68BD2CAD-90AF-4BFB-9117-4F28AED6CBE0"},
    {"IUploadItem2", "98A5B691-11DA-4CF9-8C5E-C711AB4BCA21"},
    {"IUploader", "0788EAF6-42AC-404A-894E-E0330782912A"},
    {"IUploadsClient", "EDB37AFF-C199-4063-AB1F-FE936D5B5FD0"},
    {"IVDPDataSourceConfiguration", "D2A1322F-AB14-45ED-A037-E159F46714EF"},
    {"IVDPDataSourceMappingInfo", "1AB22826-B7F0-4F00-B3E9-1E8434298376"},
    {"IVDPServerObjectAdmin", "DDC2C17E-E3E4-4F7B-91F9-804068F7B115"},
    {"IVDPServerObjectConfiguration", "87D0227F-A162-477D-8548-E51D4966112E"},
    {"IVDPServerObjectConfigurationInfo", "0F0F3D60-89D5-438F-9692-06A68DCFFA2D"},
    {"IWorkspaceDataset", "D4803EE1-79F4-11D0-97FC-0080C7F79481"},
    {"IWorkspaceFullName", "2D04C042-7766-11D0-B77D-00805F7CED21"},
    {"IWorkspaceNameEquality", "0911470F-0879-4E6A-B9AB-6CFEBF7E00BA"},
    {"IXMLSerialize", "C8545045-6615-48E3-AF27-52A0E5FC35E2"},
    {"IXMLSerializerEnvironment", "647F4C09-3699-4868-A74C-108122A968DC"},
    {"IXMLVersionSupport", "72CA65B9-13DE-48B7-8443-717B69B72A99"},
    {"IXmlReader", "D405F844-8057-4DF4-B2DA-DF25DEDEBF4C"},
    {"IXmlSerializer", "DEA199D0-371C-4955-844C-B67705E1EDB2"},
    {"IXmlStream", "498A5F91-65D1-4A25-AD2B-462E7DF8B358"},
    {"IXmlWriter", "5F50E520-1278-4C7A-937C-AE5874548431"},
    {"ItemInfo", "B75A7B90-51C5-408E-9807-E63ACE560448"},
    {"ItemMetadata", "99F50761-C137-11D2-9F83-00C04F8ED211"},
    {"JobErrorDescription", "8EA9B6FF-C461-49FE-BD34-E473C10EDEE9"},
    {"JobErrorDescriptions", "AD885055-CC86-4B48-A73C-E79448B3C93F"},
    {"JobLevelErrorInfo", "FFA862D9-EEE6-4487-9FB5-4AEB3FCFC180"},
    {"JobStatusInfo", "AD3259A5-3B4A-4EE6-80E4-7153AB7CB026"},
    {"JobStatusInfos", "AACD0F36-27C4-4FF4-8335-BD23D514FB45"},
    {"JsonArray", "7F763998-814E-45BD-9EBD-28CDA2A10FC6"},
    {"JsonObject", "DB25E387-8D9F-4D79-B1DF-8F65694465F0"},
    {"JsonReader", "B4578901-05DE-4BDA-AAEB-849EC52102B1"},
    {"JsonValue", "DCB0F748-2D17-40B5-90C2-7D0B39660405"},
    {"LHBFederatedServerInfo", "CA8A8BD7-F4D7-4C6B-9DED-225903C11897"},
    {"LHBGroupInfo", "C57158AE-9D7B-4CC2-B096-1C5BE3D20FFD"},
    {"LHBPortalHelperServerInfo", "F6235642-33E0-4947-86A0-1B6FE436BB9C"},
    {"LHBPortalHelperServiceInfo", "8E367B21-3866-4971-8276-B98BDB43200E"},
    {"LHBServerObjectAdmin", "1A5BC69C-249F-40D9-A1BE-CFB2DAE5EEA4"},
    {"LHBServerObjectConfiguration", "9A7A1BD7-7025-4FA2-8745-04BBDD4237B3"},
    {"LHBServerObjectConfigurationInfo", "B6227DD9-4DDF-4B7A-A2D4-C2A8982E1CB6"},
    {"LHBServerObjectConfigurationStatus", "279C563D-E1B1-40FE-BDF0-EEB16EEC6EC4"},
    {"LHBSharingOptions", "82744D83-8722-4123-BF0E-7CBA766B307E"},
    {"LTVClientLogger", "E6F92330-43FB-4849-A1D9-BA62E8C81D38"},
    {"LTVConnectionCache", "4845ACAF-BF76-401E-B009-FCCE5421A18C"},
    {"LTVEnumServerObjectExtension", "D7D7462D-E8D4-4937-8BB5-616180E9DFBF"},
    {"LTVServerConnection", "B49DEFD0-85C0-46F4-918B-1FB7E02A8C70"},
    {"LTVServerConnectionFactory", "7932A86E-F371-4C64-AB84-9E83DDA2581B"},
    {"LTVServerConnectionName", "CBA35C3F-EDEF-408F-8B51-510784C78EB9"},
    {"LTVServerObjectExtension", "6D5116BD-C983-4B5A-A3B1-7A9340A23509"},
    {"LTVServerObjectName", "6C22971C-D450-4B4D-9422-EE96A40FACC5"},
    {"LanObjectManager", "379376DB-AEA6-40D1-9491-9345E61EF6BE"},
    {"ManifestSerializerContext", "23D488E6-6C77-47E8-948B-CCEEE3589CA2"},
    {"MemoryStream", "BC929960-E736-11D0-9A93-080009EC734B"},
    {"MeridonCluster", "8629B8A7-A2B7-4DE4-AA7B-E62BFB660D99"},
    {"MeridonClusterProtocol", "BFC6DBDC-5C2D-4E57-A133-6140F7048DAB"},
    {"MeridonDataSpaceItem", "C1C6AA48-32B6-437F-889A-88A482F9D313"},
    {"MeridonDataStoreConfiguration", "6F01E9A4-01A4-469C-B7E7-15747EB8B0C8"},
    {"MeridonDefaultServerTypes", "BE724287-DCE1-4E43-9F77-498C45724F47"},
    {"MeridonIndexingStatus", "9A257D48-061F-474F-8DA1-AB25CFFB7BF4"},
    {"MeridonPortalItemRef", "F283C6DA-5B41-428E-8E04-E69DE59B5329"},
    {"MeridonPortalItemRefs", "40DA7DAE-51FD-42A1-9E89-54DD7D1DA98B"},
    {"MeridonServerConfigStore", "51956A84-0683-4831-A070-2509270DCAB4"},
    {"MeridonServerDirectory", "02E84CDF-56A3-461A-B389-8B5BC9F737E3"},
    {"MeridonServerHelper", "A0990F69-5E10-4F87-A200-3122385B7CBC"},
    {"MeridonServerLicense", "60B934B7-3D4F-41BF-A19D-E2A646BF8F89"},
    {"MeridonServerLicenseExtension", "D329D07C-1752-459D-8104-76AF36B1C95D"},
    {"MeridonServerLicenseItem", "A80D0CE6-8952-4B18-A86A-3C2D3AF4C1E9"},
    {"MeridonServerLogSettings", "62FB2D12-3180-487C-9DA7-71F479E7172C"},
    {"MeridonServerMachine", "9D30FD19-0882-49E2-8C08-7E0700D28593"},
    {"MeridonServerMachineStatistics", "B04F637B-6624-4177-A536-CD8D5FB7E2BE"},
    {"MeridonServerObjectAdmin", "2B18FFD3-4830-4C2E-8F52-2331EF3D1923"},
    {"MeridonServerObjectConfiguration", "588259C0-268F-473A-A1B4-AC3DA50DA06F"},
    {"MeridonServerObjectConfigurationInfo", "8B1E4FC9-7AFF-4F48-813B-5963F8FA5BB7"},
    {"MeridonServerObjectConfigurationStatus", "6B3C0108-2ACA-4CF7-B4E2-4C90F911F861"},
    {"MeridonServerObjectExtensionType", "E6BB0111-791D-429C-9C4E-306B2BB88731"},
    {"MeridonServerObjectType", "5213B1E9-E97D-42AE-B999-A3FA456618AC"},
    {"MeridonServicePortalProperties", "6121C65B-A0D9-4023-AF24-8E2B021807C4"},
    {"MeridonServiceStatistics", "27C088C6-04CE-4F43-A7B5-2170DCA1381A"},
    {"PortalItemUploader", "62BA143D-37D5-483A-93E9-88012E646D40"},
    {"PortalSignIn", "8B86044A-5C39-4867-A469-33C3BDFEA811"},
    {"PropertySet", "588E5A11-D09B-11D1-AA7C-00C04FA33A15"},
    {"PropertySetArray", "C94BBD8A-EC33-4921-8EC3-6AD4B33232C3"},
    {"ProxyCredentialsStore", "F36507F2-7EF4-4119-A449-81998DE36AD1"},
    {"ProxyDialog", "57532BAD-E31F-4C21-B7A0-DA5DAC4D743F"},
    {"RequestParameterList", "1771EEAE-2F4B-4808-8703-C201AABFCFB0"},
    {"RestRequest", "2FD647F9-9853-4877-B33B-587278ACB6F5"},
    {"RuntimeEnvironment", "A2E96EFD-D501-433B-941F-83447916B8F6"},
    {"SSLDialog", "BEE27267-BDA2-4FC7-889A-EADF6F759D4B"},
    {"SVCConfiguration", "F07A8574-B989-456A-8CF2-4452AEDA7AA5"},
    {"SVCConfigurationDefinition", "5B80FE73-7EDA-46E2-BB06-A3BD55DE9B2C"},
    {"SVCConfigurations", "1127FF81-4FEE-44A6-8DA4-2200388B75B5"},
    {"SVCDatabase", "23E40DBE-E961-463A-9455-AB78E2C61FB4"},
    {"SVCDatabases", "DC8EF78D-011A-4AA7-8E81-09D23B8F34B5"},
    {"SVCDataset", "2E0EDFAA-F342-444E-8965-AE5B3D751A1C"},
    {"SVCDatasets", "7735CF21-0664-4B5C-A02C-6184A9E1FA1F"},
    {"SVCExtension", "CCCB2DC4-FDF6-4BBB-973C-76C80CE5EEF4"},
    {"SVCExtensions", "76328F49-26B1-4206-AF46-7EEB1F9BE920"},
    {"SVCFile", "98DEC67E-D945-49F7-928A-263F811F02CF"},
    {"SVCFiles", "C2060593-9F7A-4491-95F9-03472BE033A2"},
    {"SVCFolder", "9EA424DD-90A8-43CF-B5C4-2881A11938D5"},
    {"SVCFolders", "CFE24472-0922-4D38-A824-1804D32F9084"},
    {"SVCInitialCache", "2E8906BE-1E39-4590-A50C-67E08A52C703"},
    {"SVCInitialCacheInfo", "218F5A46-934F-42B0-B44F-0740D07DA5FE"},
    {"SVCInitialCacheInfos", "7B6A4A86-BD63-426C-B8FC-CEA5335179EE"},
    {"SVCManifest", "FFE8A27A-A0AF-473E-AE80-6E4B43E7FD7B"},
    {"SVCReplica", "4C471258-5688-4B2A-8519-7E8BEC7342B7"},
    {"SVCReplicas", "F452D668-C95C-4DEE-BF80-D08172CFE2EC"},
    {"SVCResource", "5E8509CE-57CD-45EA-AE7C-FCB70A6519F4"},
    {"SVCResources", "0155F9F4-8B8E-4E7D-8B94-F164DE7C6E58"},
    {"ServerObjectProxies", "7B614D6C-647C-409E-B17F-72FD06546CD8"},
    {"ServiceCatalogProxy", "DD28B88D-BAEF-413B-9F9C-E2AA355578A3"},
    {"ServiceDefinitionArchive", "FB1B2B36-A6C0-4A35-9DFE-C00C3E5AE700"},
    {"ServiceDefinitionIO", "2A3ADCB9-6A8A-4EC4-A882-8A3D31ACAE78"},
    {"ServiceDescription", "3E277E16-1D90-4BE6-8ED4-26B238FF748D"},
    {"ServiceDescriptionArray", "4C92659B-AE51-46C9-927F-0C13A75E7047"},
    {"StringList", "A7F92065-36CE-47B6-A463-4763DA947CC2"},
    {"UidValue", "78FF7FA1-FB2F-11D1-94A2-080009EEBECB"},
    {"UploadItem", "912E7FC9-1F8D-490C-B7E8-3403C21545FB"},
    {"Uploader", "62CC7834-F2B8-4E4B-93CF-FC2D0571811F"},
    {"UploadsClient", "A6DD18CA-776B-4CBB-B386-F2D5E1E4374D"},
    {"VDPDataSourceConfiguration", "7C605CEA-ECF6-4416-9684-C6A9E8C06A22"},
    {"VDPDataSourceMappingInfo", "BDB56B4F-9BD9-40B1-83D9-25EA1165AEC1"},
    {"VDPServerObjectAdmin", "D781D6D1-A132-4195-B9B3-66E98FBD930E"},
    {"VDPServerObjectConfiguration", "B9169C87-784F-490C-9A20-9DC2C9C92AD8"},
    {"VDPServerObjectConfigurationInfo", "985627A2-DD4C-447A-BD85-036BB73944F7"},
    {"VDPServerObjectConfigurationStatus", "65934E91-F5DD-4FAB-8440-AE9A1EA019F3"},
    {"XmlReader", "B853965E-FD52-4ED2-80C2-F0E27A2C6E8A"},
    {"XmlSerializer", "4FE5C28E-35E6-403F-8431-E16B1F99AE4E"},
    {"XmlStream", "DB2CDE6F-A264-4129-A4CE-99F9A47F1830"},
    {"XmlWriter", "105A5345-85F8-4B27-A1D2-5D2262C6D27E"},
};

// Writes a GUID in the table's spelling. The first two bytes of Data4 form the fourth group and
// the other six the last one. For IPersist, Data1 0x10C becomes "0000010C", Data2 and Data3 become
// "0000" each, and the bytes C0 00 00 00 00 00 00 46 become "C000-000000000046".
std::string Format(const GUID& g) {
  // The result is 32 digits and 4 hyphens, 36 characters, and the terminating null makes 37, so 40
  // is enough for every GUID. A change of format, such as added braces, has to be checked against
  // this size.
  char text[40];
  // The zero-padded widths matter: without them a Data2 of 0x41 would print as "41" rather than
  // "0041" and no longer match the table. Data1 is cast because DWORD may be an unsigned long,
  // while %X expects an unsigned int. The smaller members are promoted to int when passed and need
  // no cast.
  std::snprintf(text, sizeof text, "%08X-%04X-%04X-%02X%02X-%02X%02X%02X%02X%02X%02X",
                static_cast<unsigned>(g.Data1), g.Data2, g.Data3, g.Data4[0], g.Data4[1],
                g.Data4[2], g.Data4[3], g.Data4[4], g.Data4[5], g.Data4[6], g.Data4[7]);
  // The return value is a std::string built from the buffer, so nothing refers to the local array
  // after the call.
  return text;
}

// Gives access to the table by name. The reference is to a function-local static, so it and the
// iterators found through it stay valid between calls, and callers may call this repeatedly inside
// a loop without rebuilding anything.
const std::map<std::string, std::string>& Published() {
  // The lambda is called on the spot to fill the map as part of initialising the static. The
  // language runs that initialisation once, even if several threads arrive together, and callers
  // then see the map only through a const reference.
  static const std::map<std::string, std::string> table = [] {
    std::map<std::string, std::string> t;
    // emplace does not overwrite, so if two rows had the same name the first would win and the
    // second would be dropped without any message.
    for (const auto& row : kPublished) t.emplace(row.name, row.guid);
    return t;
  }();
  return table;
}

// Holds one definition as found in a header. The same identity defined in two headers gives two of
// these, which is what lets the tests compare headers with each other and name the place of a
// mismatch.
struct HeaderGuid {
  // kind is "IID", "CLSID" or "CATID" without the underscore, so messages and keys put it back
  // between kind and name. guid is already in Format's spelling, not the header's. file is the
  // bare file name, so headers with the same name in different folders look alike in a failure
  // message.
  std::string kind, name, guid, file;
};

// Every `IID_X = {0x.., 0x.., 0x.., {0x.., ...}}` (and CLSID_, CATID_) in the public and platform
// headers.
const std::vector<HeaderGuid>& ScanHeaders() {
  // The headers are read from disk when the test runs, not when it is compiled, so the source tree
  // must be present on the machine that runs it. If a folder is missing, the directory iterator
  // throws, the static remains uninitialised and the next caller tries the scan again.
  static const std::vector<HeaderGuid> found = [] {
    // LTV_FIXTURES_DIR has to lie two levels below the directory that holds include and platform.
    // With a value of /src/tests/fixtures, for instance, the root becomes
    // /src/tests/fixtures/../.., which the file system resolves to /src. Moving the fixtures
    // deeper or higher means changing the number of ".." steps.
    const std::filesystem::path root = std::filesystem::path(LTV_FIXTURES_DIR) / ".." / "..";
    // Matches one number and captures its digits without the 0x. This piece contains exactly one
    // capture group, and the group numbers used below rest on that. \s also matches line breaks,
    // so a definition wrapped over several lines is still found. The 0x must be lower case and no
    // suffix may follow the digits.
    const std::string hex = R"(\s*0x([0-9A-Fa-f]+)\s*)";
    // Groups 1 and 2 are the kind and the name, and the three numbers that follow are groups 3 to
    // 5. The leading \b keeps IID from matching inside a longer word such as DIID_X. Requiring "="
    // and a brace after the name leaves out plain declarations such as extern const GUID IID_X;
    // and ordinary uses of a constant.
    std::string pattern = R"(\b(IID|CLSID|CATID)_([A-Za-z0-9_]+)\s*=\s*\{)" + hex + "," + hex +
                          "," + hex + R"(,\s*\{)";
    // Adds the eight Data4 bytes as groups 6 to 13. A comma follows the first seven only, because
    // the eighth is followed by the closing brace.
    for (int i = 0; i < 8; ++i) pattern += hex + (i < 7 ? "," : "");
    // The first brace closes the Data4 list and the second closes the GUID. No semicolon is asked
    // for, so whatever comes after the initialiser has no effect on the match.
    pattern += R"(\}\s*\})";
    // Built once, ahead of the loops, because constructing a std::regex is costly and the same
    // pattern serves for every header.
    const std::regex definition(pattern);
    // This local vector hides the static of the same name while the lambda runs. It is filled here
    // and becomes the static's value on return, so the static is never seen half filled.
    std::vector<HeaderGuid> found;
    for (const char* folder : {"include", "platform"}) {
      // The order in which a directory is walked is unspecified, so the order of the collected
      // entries can differ between machines. The tests accept any order, though it decides which
      // of two conflicting headers is named in a message.
      for (const auto& entry : std::filesystem::recursive_directory_iterator(root / folder)) {
        // The extension is compared exactly, so files ending in .hpp or .H are left out, as are
        // directories with ordinary names.
        if (entry.path().extension() != ".h") continue;
        std::ifstream in(entry.path());
        std::stringstream text;
        // Copies the whole file into memory, since a definition can span lines and reading line by
        // line would split it. A file that is empty or does not open leaves an empty string and
        // therefore contributes no entries.
        text << in.rdbuf();
        // Must be a named variable that outlives the loop below: the regex iterator and its
        // matches hold iterators into this string, and a temporary would leave them dangling.
        const std::string body = text.str();
        // A default-constructed sregex_iterator marks the end of the sequence. Each step resumes
        // after the previous match, so a header with many definitions yields one entry for each of
        // them.
        for (std::sregex_iterator m(body.begin(), body.end(), definition), end; m != end; ++m) {
          GUID g{};
          // The captured text has no 0x, so base 16 must be passed or the digits would be read as
          // decimal. Leading zeros may be absent in the header, because the number is formatted
          // again later: 0x46 and 0x00000046 both end up as "00000046".
          g.Data1 = static_cast<DWORD>(std::stoul((*m)[3].str(), nullptr, 16));
          g.Data2 = static_cast<WORD>(std::stoul((*m)[4].str(), nullptr, 16));
          g.Data3 = static_cast<WORD>(std::stoul((*m)[5].str(), nullptr, 16));
          // Group 6 + i belongs to byte i, so the loop reads groups 6 to 13. Adding a capture
          // group earlier in the pattern would shift this offset and the fixed numbers above it.
          for (int i = 0; i < 8; ++i)
            g.Data4[i] = static_cast<BYTE>(std::stoul((*m)[6 + i].str(), nullptr, 16));
          // Passing the parsed value through Format, rather than joining the captured digits,
          // removes differences in letter case and padding, so headers may be written in either
          // style and still equal the table.
          found.push_back(
              {(*m)[1].str(), (*m)[2].str(), Format(g), entry.path().filename().string()});
        }
      }
    }
    return found;
  }();
  return found;
}

// Goes from the headers to the table. Expectations are used instead of assertions, so one mismatch
// does not stop the loop and a single run lists every identity that differs, with its prefix and
// header.
TEST(PublishedGuids, EveryHeaderIdentityWithAPublishedNameMatchesIt) {
  const auto& headers = ScanHeaders();
  // Guards against a test that passes because it did nothing: with a wrong root or a pattern that
  // matches no text, the loop body would never run. It counts definitions, not distinct names, so
  // a name defined in two headers adds two.
  size_t compared = 0;
  for (const auto& h : headers) {
    const auto it = Published().find(h.name);
    // A header may define an identity that has no row in the table. Such a name is passed over and
    // not counted, so it neither fails the test nor helps to reach the minimum.
    if (it == Published().end()) continue;
    ++compared;
    EXPECT_EQ(h.guid, it->second) << h.kind << "_" << h.name << " in " << h.file;
  }
  // The scan really reads the headers: nearly every published name is defined in one.
  EXPECT_GE(compared, 300u);
}

// Covers names that the table does not list as well, because the headers are the only input. The
// same identity may be defined in several headers as long as the values agree.
TEST(PublishedGuids, OneNameHasOneIdentityAcrossTheHeaders) {
  // Keyed by kind and name together, so IID_X and CLSID_X are separate entries and may have
  // different GUIDs. Keying by name alone would report such a pair as a conflict.
  std::map<std::string, std::string> seen;
  for (const auto& h : ScanHeaders()) {
    // emplace inserts only when the key is new. Otherwise it leaves the stored value alone and
    // returns an iterator to it, so each later definition is compared with the first one met. If
    // headers one and two agree and a third differs, only the third is reported.
    const auto [it, added] = seen.emplace(h.kind + "_" + h.name, h.guid);
    EXPECT_TRUE(added || it->second == h.guid) << h.kind << "_" << h.name << " in " << h.file;
  }
}

// The compiled constants a host links against, for the identities that once drifted.
TEST(PublishedGuids, CompiledConstantsMatchTheTable) {
  // The scan sees header text, whereas these rows use the GUID objects the program itself is built
  // with. The name is given beside each constant without its prefix, because that is the table's
  // key and it cannot be recovered from the value.
  const struct {
    const char* name;
    // A reference, so each row refers to the library's own constant and not to a copy of it. The
    // constants have static storage and outlive the array.
    const GUID& value;
  } cases[] = {
      {"ILTVServerConnection", IID_ILTVServerConnection},
      {"ILTVServerConnectionNameImpl", IID_ILTVServerConnectionNameImpl},
      {"IServiceCatalog2", IID_IServiceCatalog2},
      {"IServerObjectProxyInit", IID_IServerObjectProxyInit},
      {"IXmlStream", IID_IXmlStream},
      {"RuntimeEnvironment", CLSID_RuntimeEnvironment},
      {"IPortalSignIn", IID_IPortalSignIn},
      {"IPortalSession", IID_IPortalSession},
      {"IExtent", IID_IExtent},
      {"IStringList", IID_IStringList},
      {"LTVServerConnection", CLSID_LTVServerConnection},
  };
  // at throws if the name has no row, so a misspelt or unlisted name makes the test fail. This is
  // stricter than the header test, where a name not found in the table is simply skipped.
  for (const auto& c : cases) EXPECT_EQ(Format(c.value), Published().at(c.name)) << c.name;
}

}  // namespace
