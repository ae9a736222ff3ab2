// UploadsClient against the local test site: binding, the requests of both variants, the ids it
// refuses, the refusals without an admin connection and the answers it reads.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "LTVClient/siteadmin/IAdminUploadsClient.h"
#include "LTVClient/siteadmin/IEnumUploadItem.h"
#include "LTVClient/siteadmin/IServiceUploadsClient.h"
#include "LTVClient/siteadmin/IUploadItem2.h"
#include "LTVClient/siteadmin/IUploadsClient.h"
#include "UploadsTestSupport.h"
#include "platform/data/IIntegerList.h"
#include "platform/registry/Registry.h"
#include "support/TempEnvironmentFolder.h"
#include "support/TempRegistry.h"
#include "support/UploadsModule.h"

namespace ltv::test {
namespace {

// Checks the uploads client call by call: the tests bind it to a connection, make single calls
// through its admin or service interface and compare the logged requests with the expected paths,
// fields and file parts. Bound makes the connection in admin or consumer mode and initializes a
// client with it. ItemWithId and List build the arguments locally, so that ids and part lists can
// be sent that the site never gave out. Records are put on the site directly where a call needs an
// existing item. The timeout setting written here is read by Init, so it must be stored first.
void SetInternetSetting(const char16_t* name, DWORD value) {
  HKEY key = nullptr;
  ASSERT_EQ(RegCreateKeyExW(HKEY_CURRENT_USER, u"Software\\QUOR\\Plinth\\Internet Settings", 0,
                            nullptr, 0, KEY_ALL_ACCESS, nullptr, &key, nullptr),
            ERROR_SUCCESS);
  EXPECT_EQ(
      RegSetValueExW(key, name, 0, REG_DWORD, reinterpret_cast<const BYTE*>(&value), sizeof value),
      ERROR_SUCCESS);
  RegCloseKey(key);
}

// The item is made on the client side and carries nothing but its id, which is how unusable ids
// reach the calls under test.
ComPtr<IUploadItem> ItemWithId(const char16_t* id) {
  ComPtr<IUploadItem> item = CreateByClsid<IUploadItem>(CLSID_UploadItem);
  item->put_ItemID(Bstr(id).Get());
  return item;
}

// Keeps the order given. An empty list is still a list, which Commit treats differently from a
// null one.
ComPtr<IIntegerList> List(std::initializer_list<LONG> values) {
  ComPtr<IIntegerList> list;
  EXPECT_EQ(BqCreateInstance(CLSID_IntegerList, list.Put()), S_OK);
  for (LONG v : values) list->Add(v);
  return list;
}

class UploadsClientTest : public ::testing::Test {
 protected:
  void SetUp() override { RegisterLibraryClasses(); }

  // A client bound to an admin (mode 1) or consumer (mode 0) connection of the site.
  ComPtr<IUploadsClient> Bound(LONG mode = 1, const std::string& adminPath = "/admin") {
    // A second call replaces the connection the fixture holds, and m_inside is set along with it
    // so that it never points to the old one.
    m_connection = MakeObject<UploadsConnection>(m_site, mode, m_site.Url(adminPath));
    // The downcast holds because the object was created as an UploadsConnection on the line
    // before. It gives tests access to methods that the interface lacks, such as FailServiceUrls.
    m_inside = static_cast<UploadsConnection*>(m_connection.Get());
    ComPtr<IUploadsClient> client = CreateByClsid<IUploadsClient>(CLSID_UploadsClient);
    EXPECT_EQ(client->Init(m_connection.Get()), S_OK);
    return client;
  }
  std::vector<RecordedRequest> Requests() const { return m_site.Server().Requests(); }
  UploadsModule& Uploads() { return m_site.Module<UploadsModule>(); }
  std::string File(const std::string& name, std::size_t size) {
    return WriteFile(m_files.Path(), name, PatternBytes(size));
  }

  TempRegistry m_registry;
  TempEnvironmentFolder m_files{"LTV_UPLOADS_TEST_FILES", "uploads"};
  LocalTestSite m_site;
  ComPtr<ILTVServerConnection4> m_connection;
  UploadsConnection* m_inside = nullptr;  // borrowed from m_connection
};

TEST_F(UploadsClientTest, InitTakesTheTimeoutSettingAndRefusesWhatIsNoConnection) {
  ComPtr<IUploadsClient> client = CreateByClsid<IUploadsClient>(CLSID_UploadsClient);
  LONG seconds = 0;
  EXPECT_EQ(client->get_Timeout(&seconds), S_OK);
  EXPECT_EQ(seconds, 1800);
  // Null and a wrong kind of object get different codes: E_POINTER here, E_INVALIDARG below for a
  // list, which is a valid COM object but no connection.
  EXPECT_EQ(client->Init(nullptr), E_POINTER);
  EXPECT_EQ(client->Init(List({}).Get()), E_INVALIDARG);
  // An admin connection without "adminUrl".
  EXPECT_EQ(client->Init(MakeObject<UploadsConnection>(m_site, 2, "").Get()), E_INVALIDARG);

  struct Case {
    DWORD stored;
    LONG expected;
  };
  // 0 and values that are negative as a signed count fall back to the default.
  for (const Case& c : {Case{77, 77}, Case{0, 1800}, Case{0xFFFFFFFF, 1800}}) {
    SCOPED_TRACE(c.stored);
    SetInternetSetting(u"UploadTimeoutInSecs", c.stored);
    // 5 is expected by no case, so a result that matches proves that Init overwrote the earlier
    // timeout, also when it falls back to 1800.
    client->put_Timeout(5);
    ASSERT_EQ(client->Init(MakeObject<UploadsConnection>(m_site, 1, m_site.Url("/admin")).Get()),
              S_OK);
    EXPECT_EQ(client->get_Timeout(&seconds), S_OK);
    EXPECT_EQ(seconds, c.expected);
  }
}

TEST_F(UploadsClientTest, AdminOperationsRefuseAConsumerConnectionBeforeAnyRequest) {
  ComPtr<IAdminUploadsClient> admin = Bound(0).TryAs<IAdminUploadsClient>();
  // The file exists, so the kind of connection is the only ground for refusing the upload.
  const std::string file = File("roads.sd", 10);
  const Bstr path(platform::Utf8ToUtf16(file));
  ComPtr<IUploadItem> item = ItemWithId(u"i1");
  ComPtr<IUploadItem> out;
  ComPtr<IIntegerList> parts;
  struct Case {
    HRESULT result;
    const char16_t* text;
  };
  // The calls run here, while the array is being filled, in the order written. By the time the
  // loop starts, only their result codes are left to check one by one, since each refusal replaced
  // the error text of the one before it.
  const Case cases[] = {
      {admin->Upload(path.Get(), nullptr, out.Put()),
       u"UploadsClient not initialized with an admin connection. Unable to upload file for admin "
       u"purposes."},
      {admin->Register(Bstr(u"roads.sd").Get(), nullptr, out.Put()),
       u"UploadsClient not initialized with an admin connection. Unable to register upload for "
       u"admin purposes."},
      {admin->UploadPart(item.Get(), path.Get(), 0, 0, 10),
       u"UploadsClient not initialized with an admin connection. Unable to upload part to admin "
       u"upload."},
      {admin->GetParts(item.Get(), parts.Put()),
       u"UploadsClient not initialized with an admin connection. Unable to retrieve part numers "
       u"for admin upload."},
      {admin->Commit(item.Get(), List({0}).Get()),
       u"UploadsClient not initialized with an admin connection. Unable to commit admin upload."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(platform::Utf16ToUtf8(c.text));
    EXPECT_EQ(c.result, E_FAIL);
  }
  // Each refusal installed its text; the last one is on the thread now.
  EXPECT_EQ(TakeThreadError().description, cases[std::size(cases) - 1].text);
  // Repeated because the later calls overwrote this one's error text and source.
  EXPECT_EQ(admin->Upload(path.Get(), nullptr, out.Put()), E_FAIL);
  const ThreadError error = TakeThreadError();
  EXPECT_EQ(error.description, cases[0].text);
  EXPECT_EQ(error.source, u"\"quorOrbClient.UploadsClient\"");
  EXPECT_TRUE(Requests().empty());
}

TEST_F(UploadsClientTest, PartsDeclareTheFileNameAndNumberOfEachVariant) {
  const std::string file = File("roads.sd", 100);
  const Bstr path(platform::Utf8ToUtf16(file));
  ComPtr<IUploadsClient> client = Bound();
  // Puts the item on the site first, since the parts below are sent to an id the site has to know.
  Uploads().AddItem(Record("i1"));
  ASSERT_EQ(client.TryAs<IAdminUploadsClient>()->UploadPart(ItemWithId(u"i1").Get(), path.Get(), 3,
                                                            10, 25),
            S_OK);
  ComPtr<ILTVServerObjectName> service = ServiceName(u"Roads", u"GPServer");
  ASSERT_EQ(client.TryAs<IServiceUploadsClient>()->UploadPart(ItemWithId(u"i1").Get(), path.Get(),
                                                              3, 10, 25, service.Get()),
            S_OK);
  const auto requests = Requests();
  ASSERT_EQ(requests.size(), 2u);
  struct Expected {
    const char* path;
    const char* numberField;
    const char* fileField;
  };
  // The two variants differ in more than the base path: the admin form names its fields partNumber
  // and partFile, the service form partId and file.
  const Expected expected[] = {
      {"/admin/uploads/i1/uploadPart", "partNumber", "partFile"},
      {"/rest/services/Roads/GPServer/uploads/i1/uploadPart", "partId", "file"}};
  for (std::size_t i = 0; i < 2; ++i) {
    SCOPED_TRACE(expected[i].path);
    EXPECT_EQ(requests[i].method, "POST");
    EXPECT_EQ(requests[i].path, expected[i].path);
    EXPECT_EQ(requests[i].Field("f"), "json");
    EXPECT_EQ(requests[i].Field(expected[i].numberField), "3");
    // The file comes last of the three form parts, hence index 2 below.
    ASSERT_EQ(requests[i].parts.size(), 3u);
    const RecordedPart& part = requests[i].parts[2];
    EXPECT_EQ(part.name, expected[i].fileField);
    // Only the file's own name goes to the site, never its folder.
    EXPECT_EQ(part.filename, "roads.sd.3");
    EXPECT_EQ(part.contentType, "application/octet-stream");
    // Offset 10 and length 25 select bytes 10 to 34 of the 100 in the file; neither the start nor
    // the rest may be sent.
    EXPECT_EQ(part.content, PatternBytes(100).substr(10, 25));
  }
}

TEST_F(UploadsClientTest, PerItemRequestsRefuseIdsUnsafeInAPathAndEncodeTheRest) {
  ComPtr<IAdminUploadsClient> admin = Bound().TryAs<IAdminUploadsClient>();
  ComPtr<IServiceUploadsClient> service = admin.TryAs<IServiceUploadsClient>();
  ComPtr<ILTVServerObjectName> name = ServiceName(u"Roads", u"GPServer");
  // Put into the path as they are, these would change which resource is addressed: a slash adds a
  // segment, dots climb out of the uploads folder, and "?" or "#" ends the path early. An empty id
  // would address the list of uploads instead of an item.
  for (const char16_t* id : {u"", u".", u"..", u"a/b", u"../../admin", u"x?y=1", u"x#top"}) {
    SCOPED_TRACE(platform::Utf16ToUtf8(id));
    ComPtr<IIntegerList> parts;
    EXPECT_EQ(admin->GetParts(ItemWithId(id).Get(), parts.Put()), E_INVALIDARG);
    EXPECT_EQ(admin->Delete(ItemWithId(id).Get()), E_INVALIDARG);
    EXPECT_EQ(service->Commit(ItemWithId(id).Get(), name.Get(), List({0}).Get()), E_INVALIDARG);
    ComPtr<IUploadItem> item;
    EXPECT_EQ(admin->GetItem(Bstr(id).Get(), item.Put()), E_INVALIDARG);
  }
  // With both arguments null the item is what counts: the answer is E_INVALIDARG, not E_POINTER.
  EXPECT_EQ(admin->GetParts(nullptr, nullptr), E_INVALIDARG);
  EXPECT_TRUE(Requests().empty());

  // A space does no harm as part of a segment, so this id is accepted, but it has to be encoded to
  // travel in a URL.
  Uploads().AddItem(Record("a b"));
  ComPtr<IIntegerList> parts;
  EXPECT_EQ(admin->GetParts(ItemWithId(u"a b").Get(), parts.Put()), S_OK);
  ASSERT_EQ(Requests().size(), 1u);
  // The site reads the path decoded: the id reached it as one segment.
  EXPECT_EQ(Requests()[0].path, "/admin/uploads/a b/parts");
}

TEST_F(UploadsClientTest, CommitSendsThePartListAsDecimalsJoinedByCommas) {
  ComPtr<IUploadsClient> client = Bound();
  ComPtr<ILTVServerObjectName> service = ServiceName(u"Roads", u"GPServer");
  Uploads().AddItem(Record("i1"));
  // The site refuses a list that names parts it never got: nothing is kept of a bad commit.
  EXPECT_NE(
      client.TryAs<IAdminUploadsClient>()->Commit(ItemWithId(u"i1").Get(), List({0, 1, 2}).Get()),
      S_OK);
  // An empty list is sent as an empty "parts" field and not refused by the client.
  EXPECT_EQ(client.TryAs<IServiceUploadsClient>()->Commit(ItemWithId(u"i1").Get(), service.Get(),
                                                          List({}).Get()),
            S_OK);
  const auto requests = Requests();
  ASSERT_EQ(requests.size(), 2u);
  EXPECT_EQ(requests[0].path, "/admin/uploads/i1/commit");
  // The refused commit was still sent, so its part list can be read from the log.
  EXPECT_EQ(requests[0].Field("parts"), "0,1,2");
  EXPECT_EQ(requests[1].path, "/rest/services/Roads/GPServer/uploads/i1/commit");
  EXPECT_EQ(requests[1].Field("parts"), "");
  EXPECT_EQ(requests[1].method, "POST");
  // A null list, unlike an empty one, is refused.
  EXPECT_EQ(client.TryAs<IAdminUploadsClient>()->Commit(ItemWithId(u"i1").Get(), nullptr),
            E_POINTER);
}

TEST_F(UploadsClientTest, MaximumUploadSizeIsMegabytesTimesTwoToTheTwentieth) {
  // A consumer connection is enough for the service variant.
  ComPtr<IServiceUploadsClient> client = Bound(0).TryAs<IServiceUploadsClient>();
  ComPtr<ILTVServerObjectName> service = ServiceName(u"Roads", u"GPServer");
  struct Case {
    std::optional<long long> megabytes;
    HRESULT result;
    LONGLONG bytes;
  };
  // 100 times 1048576 is 104857600. 4096 gives 2 to the 32nd, which no longer fits in 32 bits. A
  // stated 0 comes back as 0 with S_OK, whereas a service that states nothing gives S_FALSE and
  // -1, so a caller can tell the two apart.
  const Case cases[] = {
      {100, S_OK, 104857600}, {4096, S_OK, 4294967296}, {0, S_OK, 0}, {std::nullopt, S_FALSE, -1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.bytes);
    Uploads().SetMaxUploadFileSize(c.megabytes);
    // 7 is no expected result, so a call that left the output alone would be noticed.
    LONGLONG bytes = 7;
    EXPECT_EQ(client->GetMaxUploadFileSize(service.Get(), &bytes), c.result);
    EXPECT_EQ(bytes, c.bytes);
  }
  EXPECT_EQ(Requests().back().path, "/rest/services/Roads/GPServer/uploads/info");
  // When the connection can't supply the service's URL, its error code is passed on unchanged and
  // the output is still set to -1.
  m_inside->FailServiceUrls(E_ACCESSDENIED);
  LONGLONG bytes = 7;
  EXPECT_EQ(client->GetMaxUploadFileSize(service.Get(), &bytes), E_ACCESSDENIED);
  EXPECT_EQ(bytes, -1);
}

TEST_F(UploadsClientTest, UploadAndRegisterSendTheDescriptionOnlyWhenThereIsOne) {
  ComPtr<IAdminUploadsClient> admin = Bound().TryAs<IAdminUploadsClient>();
  const Bstr path(platform::Utf8ToUtf16(File("roads.sd", 64)));
  struct Case {
    const char16_t* description;
    bool sent;
  };
  // Null and empty descriptions count alike as none.
  for (const Case& c : {Case{nullptr, false}, Case{u"", false}, Case{u"Roads of 2024", true}}) {
    SCOPED_TRACE(c.sent);
    m_site.ClearLog();
    ComPtr<IUploadItem> uploaded, registered;
    ASSERT_EQ(admin->Upload(path.Get(), Bstr(c.description).Get(), uploaded.Put()), S_OK);
    ASSERT_EQ(admin->Register(Bstr(u"roads.sd").Get(), Bstr(c.description).Get(), registered.Put()),
              S_OK);
    const auto requests = Requests();
    ASSERT_EQ(requests.size(), 2u);
    EXPECT_EQ(requests[0].path, "/admin/uploads/upload");
    EXPECT_EQ(requests[1].path, "/admin/uploads/register/");
    EXPECT_EQ(requests[1].Field("itemName"), "roads.sd");
    for (const RecordedRequest& request : requests) {
      bool hasDescription = false;
      // Looks for the field by name and not by value, so a description sent empty would count as
      // sent and fail the first two cases.
      for (const auto& field : request.fields) hasDescription |= field.first == "description";
      EXPECT_EQ(hasDescription, c.sent) << request.path;
    }
    // The whole file arrived, under its own name.
    const auto stored = Uploads().Item(std::string(platform::Utf16ToUtf8([&] {
      Bstr id;
      uploaded->get_ItemID(id.Put());
      return std::u16string(id.View());
    }())));
    ASSERT_TRUE(stored);
    EXPECT_EQ(stored->name, "roads.sd");
    EXPECT_EQ(stored->content, PatternBytes(64));
  }
  ComPtr<IUploadItem> none;
  // A missing file and an empty item name are both refused as bad arguments.
  EXPECT_EQ(admin->Upload(Bstr(u"/no/such/file").Get(), nullptr, none.Put()), E_INVALIDARG);
  EXPECT_EQ(admin->Register(Bstr(u"").Get(), nullptr, none.Put()), E_INVALIDARG);
}

TEST_F(UploadsClientTest, ItemsAreListedReadAndDeleted) {
  // The slash is neither removed nor merged, so the request goes to "/admin//uploads". The result
  // of the call is not looked at, only the path it asked for.
  ComPtr<IAdminUploadsClient> admin = Bound(1, "/admin/").TryAs<IAdminUploadsClient>();
  Uploads().AddItem(Record("i1", "roads.sd", true));
  Uploads().AddItem(Record("i2", "rivers.sd"));
  ComPtr<IEnumUploadItem> items;
  // An admin URL with a trailing slash is used as it is (this site serves no such path).
  admin->GetItems(items.Put());
  EXPECT_EQ(Requests().back().path, "/admin//uploads");
  admin = Bound().TryAs<IAdminUploadsClient>();
  ASSERT_EQ(admin->GetItems(items.Put()), S_OK);
  std::vector<std::u16string> names;
  // The same pointer takes each item in turn, and the loop ends at the first answer other than
  // S_OK. The names must come in the order in which the records were added.
  for (ComPtr<IUploadItem> item; items->Next(item.Put()) == S_OK;) {
    Bstr name;
    item->get_ItemName(name.Put());
    names.emplace_back(name.View());
  }
  EXPECT_EQ(names, (std::vector<std::u16string>{u"roads.sd", u"rivers.sd"}));

  ComPtr<IUploadItem> item;
  ASSERT_EQ(admin->GetItem(Bstr(u"i2").Get(), item.Put()), S_OK);
  EXPECT_EQ(Requests().back().path, "/admin/uploads/i2/");
  // Starts as true, so the false expected below must have been written by the getter.
  VARIANT_BOOL committed = VARIANT_TRUE;
  item->get_Committed(&committed);
  EXPECT_EQ(committed, VARIANT_FALSE);

  // Delete takes the id from the item that GetItem has just read.
  EXPECT_EQ(admin->Delete(item.Get()), S_OK);
  EXPECT_EQ(Requests().back().path, "/admin/uploads/i2/delete");
  EXPECT_FALSE(Uploads().Item("i2"));
  // The site no longer has it: its error comes back.
  EXPECT_TRUE(FAILED(admin->GetItem(Bstr(u"i2").Get(), item.Put())));
  // The variable held the deleted item before the call, so a null here shows that the failed read
  // left no stale item behind.
  EXPECT_FALSE(item);
}

}  // namespace
}  // namespace ltv::test
