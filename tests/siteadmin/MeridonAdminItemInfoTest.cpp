// A service's item information with its thumbnail and its metadata document, read from and
// written to the local test site: the URLs, the parts and fields sent, the objects handed out
// and no temporary file left behind.
#include <filesystem>
#include <fstream>

#include "LTVClient/admin/IRESTServerObjectAdmin.h"
#include "frame/ComObject.h"
#include "platform/core/LTVClientUtils.h"
#include "platform/data/IItemInfo.h"
#include "platform/data/StreamComponents.h"
#include "siteadmin/PrivateTempFolder.h"
#include "siteadmin/SiteAdminTestSupport.h"
#include "support/SiteDataModule.h"
#include "support/TestCertificates.h"

namespace ltv::test {
namespace {

// Each test sets what the local site should serve, calls the item info or metadata methods through
// the REST admin interface, and then checks three things: the result and objects handed out, the
// request log, and the number of entries left in the temporary folder. Reads give an IItemInfo or
// an IPropertySet, and updates take such objects back. An update with a usable thumbnail goes as a
// multipart request, and one without goes as a plain form. The log keeps growing within a test, so
// it has to be cleared before a step whose requests are counted alone.
class ItemInfoTest : public SiteAdminTest {
 protected:
  SiteDataModule& Data() { return m_site.Module<SiteDataModule>(); }
  // Built before a test body runs, so files made during the test can be counted through Entries(),
  // which has to be 0 once a call has returned, whether it succeeded or failed.
  PrivateTempFolder m_temp;
  // Queries the interface on first use and keeps it in m_rest. The returned pointer is borrowed,
  // so callers must not release it. If the query fails, the result is null and the next call
  // queries again.
  IRESTServerObjectAdmin* Rest() {
    if (!m_rest) m_rest = m_admin.TryAs<IRESTServerObjectAdmin>();
    return m_rest.Get();
  }
  ComPtr<IRESTServerObjectAdmin> m_rest;
};

// Two services are read in turn, one in a folder and one at the root. The folder stays in the path
// and the type is joined to the name with a dot, so "maps/roads" and "MapServer" give
// /services/maps/roads.MapServer/iteminfo/.
TEST_F(ItemInfoTest, ItemInformationComesWithItsThumbnailDownloadedAndRemoved) {
  Data().SetItemInfo("maps/roads.MapServer",
                     R"({"title":"Roads","tags":["a","b"],"thumbnail":"thumbnail/t.png"})");
  // The length is given explicitly, so the content is these 6 bytes: 0x89, the three letters, CR
  // and LF.
  Data().SetItemFile("maps/roads.MapServer", "thumbnail/t.png", std::string("\x89PNG\r\n", 6));
  // This description names an image that was never stored with SetItemFile, so the thumbnail
  // download fails while the description itself is readable.
  Data().SetItemInfo("roads.MapServer", R"({"title":"Bare","thumbnail":"thumbnail/none.png"})");
  struct Case {
    const char16_t* name;
    std::string path;
    const char16_t* title;
    VARIANT_BOOL thumbnail;
    // Both cases expect 2: one request for the description and one for the thumbnail it names,
    // which is tried even when the image turns out to be missing.
    std::size_t requests;
  } cases[] = {
      {u"maps/roads", Admin("/services/maps/roads.MapServer/iteminfo/"), u"Roads", VARIANT_TRUE, 2},
      // A thumbnail that cannot be downloaded leaves the item information as it is.
      {u"roads", Admin("/services/roads.MapServer/iteminfo/"), u"Bare", VARIANT_FALSE, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    m_site.ClearLog();
    ComPtr<IItemInfo> info;
    ASSERT_EQ(Rest()->GetServiceItemInfo(Bstr(c.name).Get(), Bstr(u"MapServer").Get(), nullptr,
                                          info.Put()),
              S_OK);
    ASSERT_TRUE(info);
    Bstr title;
    info->get_Title(title.Put());
    EXPECT_EQ(title.View(), c.title);
    VARIANT_BOOL has = VARIANT_FALSE;
    info->get_HasThumbnail(&has);
    EXPECT_EQ(has, c.thumbnail);
    const auto requests = Requests();
    // Must be an ASSERT, because the next lines index the first request.
    ASSERT_EQ(requests.size(), c.requests);
    EXPECT_EQ(requests[0].path, c.path);
    EXPECT_EQ(FieldsOf(requests[0]), std::vector<std::string>{"f=json"});
  }
  EXPECT_EQ(m_temp.Entries(), 0u);

  ComPtr<IItemInfo> none;
  // The two refusals have different codes: an empty name gives E_FAIL, while a type holding a
  // slash, which would add a path segment, gives E_INVALIDARG.
  EXPECT_EQ(Rest()->GetServiceItemInfo(Bstr(u"").Get(), Bstr(u"MapServer").Get(), nullptr,
                                        none.Put()),
            E_FAIL);
  EXPECT_EQ(Rest()->GetServiceItemInfo(Bstr(u"roads").Get(), Bstr(u"Map/Server").Get(), nullptr,
                                        none.Put()),
            E_INVALIDARG);
}

// Covers three answers of the site: a stored document, no document, and a server error. The second
// still succeeds and hands out an object; the third fails and hands out none.
TEST_F(ItemInfoTest, MetadataIsReadAndAMissingDocumentIsEmpty) {
  Data().SetMetadata("roads.MapServer",
                     "<?xml version=\"1.0\"?><metadata><title>Roads</title></metadata>");
  ComPtr<IPropertySet> metadata;
  ASSERT_EQ(Rest()->GetServiceItemMetadata(Bstr(u"roads").Get(), Bstr(u"MapServer").Get(),
                                            nullptr, metadata.Put()),
            S_OK);
  ASSERT_TRUE(metadata);
  ULARGE_INTEGER size{};
  // The property set has to be able to write itself as a stream. A size above 20 bytes shows that
  // it holds content, without fixing the exact serialized form.
  ASSERT_EQ(metadata.TryAs<IPersistStreamInit>()->GetSizeMax(&size), S_OK);
  EXPECT_GT(size.QuadPart, 20u);
  ASSERT_EQ(Requests().size(), 1u);
  EXPECT_EQ(Requests()[0].path, Admin("/services/roads.MapServer/iteminfo/metadata/metadata.xml"));

  // The site has no document for this service: an empty one.
  ComPtr<IPropertySet> empty;
  ASSERT_EQ(Rest()->GetServiceItemMetadata(Bstr(u"other").Get(), Bstr(u"MapServer").Get(),
                                            nullptr, empty.Put()),
            S_OK);
  ASSERT_TRUE(empty);
  // A site that cannot answer is a failure, not an empty document.
  Data().SetMetadata("broken.MapServer", "<html>oops</html>", 500);
  ComPtr<IPropertySet> failed;
  // The 500 status decides here, so the HTML body must not end up as metadata.
  EXPECT_TRUE(FAILED(Rest()->GetServiceItemMetadata(Bstr(u"broken").Get(),
                                                     Bstr(u"MapServer").Get(), nullptr,
                                                     failed.Put())));
  EXPECT_FALSE(failed);
  EXPECT_EQ(m_temp.Entries(), 0u);
}

}  // namespace
}  // namespace ltv::test

namespace ltv::test {
namespace {

// The document is read from one service and written to another, so the upload starts from an
// object the library made itself and not from one built by the test.
TEST_F(ItemInfoTest, MetadataIsUploadedAsMetadataXmlFromAPrivateFolder) {
  Data().SetMetadata("roads.MapServer",
                     "<?xml version=\"1.0\"?><metadata><title>Roads</title></metadata>");
  ComPtr<IPropertySet> metadata;
  ASSERT_EQ(Rest()->GetServiceItemMetadata(Bstr(u"roads").Get(), Bstr(u"MapServer").Get(),
                                           nullptr, metadata.Put()),
            S_OK);
  // Drops the earlier read from the log, so that the upload is the single request counted below.
  m_site.ClearLog();
  ASSERT_EQ(Rest()->UpdateServiceItemMetadata(Bstr(u"streets").Get(), Bstr(u"MapServer").Get(),
                                              nullptr, metadata.Get()),
            S_OK);
  const auto requests = Requests();
  ASSERT_EQ(requests.size(), 1u);
  EXPECT_EQ(requests[0].method, "POST");
  EXPECT_EQ(requests[0].path, Admin("/services/streets.MapServer/iteminfo/upload"));
  std::vector<std::string> names;
  for (const RecordedPart& part : requests[0].parts) names.push_back(part.name);
  // The order matters as well as the names, since the comparison is between whole vectors and the
  // file is later taken as parts[2].
  EXPECT_EQ(names, (std::vector<std::string>{"f", "folder", "file"}));
  ASSERT_EQ(requests[0].parts.size(), 3u);
  const RecordedPart& file = requests[0].parts[2];
  EXPECT_EQ(file.filename, "metadata.xml");
  EXPECT_EQ(file.contentType, "application/octet-stream");
  // Only the title text is looked for, because the object is serialized again for the upload and
  // need not match the source byte for byte.
  EXPECT_NE(file.content.find("Roads"), std::string::npos);
  // After a successful upload the object no longer counts as changed. S_FALSE is itself a success
  // code, so the test compares with it exactly instead of using SUCCEEDED.
  EXPECT_EQ(metadata.TryAs<IPersistStreamInit>()->IsDirty(), S_FALSE);
  EXPECT_EQ(m_temp.Entries(), 0u);

  // A refused upload leaves nothing behind either; a bad name sends nothing and makes no file.
  m_site.ClearLog();
  // Only failure is required, not a certain code, because the refusal comes from the site's
  // answer.
  EXPECT_TRUE(FAILED(Rest()->UpdateServiceItemMetadata(
      Bstr(u"maps/streets").Get(), Bstr(u"MapServer").Get(), nullptr, metadata.Get())));
  EXPECT_EQ(m_temp.Entries(), 0u);
  // From here on nothing may reach the site. The log is not cleared again, so the empty check at
  // the end covers the empty name, the null metadata and the plain property set together.
  m_site.ClearLog();
  EXPECT_EQ(Rest()->UpdateServiceItemMetadata(Bstr(u"").Get(), Bstr(u"MapServer").Get(), nullptr,
                                              metadata.Get()),
            E_FAIL);
  EXPECT_EQ(Rest()->UpdateServiceItemMetadata(Bstr(u"streets").Get(), Bstr(u"MapServer").Get(),
                                              nullptr, nullptr),
            E_FAIL);
  // A property set that cannot write itself as a document is refused with a text.
  ComPtr<IPropertySet> notADocument;
  // A plain property set is a valid IPropertySet, so it passes the argument's type and can be
  // refused only when the update looks at what the object is able to do.
  ASSERT_EQ(BqCreateInstance(CLSID_PropertySet, notADocument.Put()), S_OK);
  EXPECT_EQ(Rest()->UpdateServiceItemMetadata(Bstr(u"streets").Get(), Bstr(u"MapServer").Get(),
                                              nullptr, notADocument.Get()),
            E_FAIL);
  EXPECT_EQ(TakeThreadError().description, u"A metadata document is needed.");
  EXPECT_TRUE(Requests().empty());
  EXPECT_EQ(m_temp.Entries(), 0u);
}

}  // namespace
}  // namespace ltv::test

namespace ltv::test {
namespace {

// The names of a multipart request's parts, in order.
std::vector<std::string> PartNames(const RecordedRequest& request) {
  // A request sent as a plain form has no parts and gives an empty vector, which the HTTPS test
  // uses to tell the two shapes apart.
  std::vector<std::string> names;
  for (const RecordedPart& part : request.parts) names.push_back(part.name);
  return names;
}

// Gives the text an upload is expected to carry, by asking the object for its JSON just as a
// caller would. EXPECT is used because a fatal assertion cannot stand in a function that returns a
// value. Without a JSON object the result is an empty string.
std::string JsonTextOf(IItemInfo* info) {
  ComPtr<IJsonObject> json;
  EXPECT_EQ(TryAs<IItemInfoIO>(info)->GetJsonObject(json.Put()), S_OK);
  Bstr text;
  if (json) json->ToText(0, text.Put());
  return text.ToUtf8();
}

// A real item information read from a site's answer, with `thumbnail` as its image when given.
ComPtr<IItemInfo> NewItemInfo(const std::string& thumbnail = "") {
  ComPtr<IItemInfoIO> io = CreateByClsid<IItemInfoIO>(CLSID_ItemInfo);
  ComPtr<IJsonObject> answer = CreateByClsid<IJsonObject>(CLSID_JsonObject);
  // The snippet holds escaped quotes, so comparing the sent text with the object's own text also
  // covers quoting. The description names a thumbnail in every case, even when no image is loaded
  // below.
  EXPECT_EQ(answer->Parse(Bstr(u"{\"title\":\"Roads\",\"snippet\":\"All \\\"roads\\\"\","
                               u"\"tags\":[\"a\",\"b\"],\"thumbnail\":\"thumbnail/t.png\"}")
                              .Get()),
            S_OK);
  EXPECT_EQ(io->LoadFromJson(answer.Get()), S_OK);
  // With an empty argument the object only knows a thumbnail name and has no image. The form test
  // relies on this: a name alone must not lead to a multipart request.
  if (!thumbnail.empty()) {
    platform::String image;
    EXPECT_EQ(platform::LTVClientUtils::GenerateTempFile(u".png", image), S_OK);
    // The stream is a temporary, so it is flushed and closed at the end of this statement, before
    // LoadThumbnail opens the file. Binary mode and the string's own length keep zero bytes and
    // line ends unchanged.
    std::ofstream(image.ToUtf8(), std::ios::binary) << thumbnail;
    EXPECT_EQ(io->LoadThumbnail(Bstr(image).Get()), S_OK);
    // The test's own file has to go, or it would be counted by the checks for leftover temporary
    // files. The later uploads still carry the image, so the object does not need this file any
    // more.
    std::filesystem::remove(image.ToUtf8());
  }
  return io.TryAs<IItemInfo>();
}

// An item information that fails as it is told to: its thumbnail is not written, it gives no
// description, or it has no IItemInfoIO at all.
class ScriptedItemInfo final : public ComObject<ScriptedItemInfo, IItemInfo, IItemInfoIO> {
 public:
  static constexpr const OLECHAR* kClassName = u"ScriptedItemInfo";
  // The first three modes spoil only the thumbnail, and the update still succeeds as a form.
  // NoDescription and NoFiles take away what the update cannot do without, so it is refused before
  // anything is sent.
  enum class Mode { SaveFails, SaveWritesNothing, SaveRemovesTheFile, NoDescription, NoFiles };
  explicit ScriptedItemInfo(Mode mode) : m_mode(mode) {}

  // Hides one interface in NoFiles mode although the class still derives from it, so the object
  // can be seen to lack it only through a query. COM requires the out pointer to be null when
  // E_NOINTERFACE is returned. Other queries go to the base class.
  HRESULT InternalQueryInterface(REFIID iid, void** outObject) override {
    if (m_mode == Mode::NoFiles && iid == IID_IItemInfoIO) {
      *outObject = nullptr;
      return E_NOINTERFACE;
    }
    return ComObject::InternalQueryInterface(iid, outObject);
  }

  // None of these properties works, yet the updates in the form test succeed with this object. The
  // update therefore cannot depend on them, and what it sends comes from GetJsonObject.
  HRESULT get_Title(BSTR*) override { return E_NOTIMPL; }
  HRESULT put_Title(BSTR) override { return E_NOTIMPL; }
  HRESULT get_Type(BSTR*) override { return E_NOTIMPL; }
  HRESULT put_Type(BSTR) override { return E_NOTIMPL; }
  HRESULT get_Name(BSTR*) override { return E_NOTIMPL; }
  HRESULT put_Name(BSTR) override { return E_NOTIMPL; }
  HRESULT get_Snippet(BSTR*) override { return E_NOTIMPL; }
  HRESULT put_Snippet(BSTR) override { return E_NOTIMPL; }
  HRESULT get_Description(BSTR*) override { return E_NOTIMPL; }
  HRESULT put_Description(BSTR) override { return E_NOTIMPL; }
  HRESULT get_Tags(BSTR*) override { return E_NOTIMPL; }
  HRESULT put_Tags(BSTR) override { return E_NOTIMPL; }
  HRESULT get_AccessInformation(BSTR*) override { return E_NOTIMPL; }
  HRESULT put_AccessInformation(BSTR) override { return E_NOTIMPL; }
  HRESULT get_LicenseInfo(BSTR*) override { return E_NOTIMPL; }
  HRESULT put_LicenseInfo(BSTR) override { return E_NOTIMPL; }
  HRESULT get_Culture(BSTR*) override { return E_NOTIMPL; }
  HRESULT put_Culture(BSTR) override { return E_NOTIMPL; }
  HRESULT get_ThumbnailName(BSTR*) override { return E_NOTIMPL; }
  HRESULT put_ThumbnailName(BSTR) override { return E_NOTIMPL; }
  // Fails like the rest, so a caller that asks here first learns nothing about the image; the
  // modes act through SaveThumbnail.
  HRESULT get_HasThumbnail(VARIANT_BOOL*) override { return E_NOTIMPL; }

  HRESULT LoadFromJson(IJsonObject*) override { return E_NOTIMPL; }
  HRESULT LoadThumbnail(BSTR) override { return E_NOTIMPL; }
  HRESULT LoadFromFile(BSTR) override { return E_NOTIMPL; }
  HRESULT SaveToFile(BSTR) override { return E_NOTIMPL; }
  // Never writes to the path. SaveFails returns an error, SaveWritesNothing reports success
  // without touching the file, and SaveRemovesTheFile reports success after deleting it, so a
  // caller that goes by the result alone would be misled in two modes out of three.
  HRESULT SaveThumbnail(BSTR path) override {
    if (m_mode == Mode::SaveRemovesTheFile) std::filesystem::remove(Utf8(path));
    return m_mode == Mode::SaveFails ? STG_E_WRITEFAULT : S_OK;
  }
  HRESULT GetJsonObject(IJsonObject** outObject) override {
    *outObject = nullptr;
    // Success with a null object, so a caller has to test the pointer as well as the result.
    if (m_mode == Mode::NoDescription) return S_OK;
    // A new object is built on each call and its reference passes to the caller through Detach.
    // The content is the same each time, which lets JsonTextOf be compared with what was sent
    // earlier.
    ComPtr<IJsonObject> json = CreateByClsid<IJsonObject>(CLSID_JsonObject);
    json->AddString(Bstr(u"title").Get(), Bstr(u"Scripted").Get());
    *outObject = json.Detach();
    return S_OK;
  }

 private:
  // Private, so an instance cannot be placed on the stack or deleted from outside; its lifetime
  // follows the reference count.
  ~ScriptedItemInfo() override = default;
  Mode m_mode;
};

ComPtr<IItemInfo> Scripted(ScriptedItemInfo::Mode mode) {
  return MakeObject<ScriptedItemInfo>(mode);
}

// Checks the multipart shape twice: from the recorded request, with its names, types and sizes,
// and from what the site stored, with the full bytes of the image.
TEST_F(ItemInfoTest, ItemDescriptionWithAThumbnailGoesAsThreePartsInOrder) {
  // Bytes of every value, a zero among them, more than one read or write chunk.
  std::string image("\x89PNG\r\n\x1a\n", 8);
  // Since 7 and 256 have no common factor, 256 successive steps give every byte value once. The
  // loop starts at 0 and adds 199992 bytes to the 8 already there, ending at exactly 200000.
  for (int i = 0; image.size() < 200000; ++i) image += static_cast<char>(i * 7);
  ComPtr<IItemInfo> info = NewItemInfo(image);
  ASSERT_EQ(Rest()->UpdateServiceItemInfo(Bstr(u"maps/roads").Get(), Bstr(u"MapServer").Get(),
                                          nullptr, info.Get()),
            S_OK);
  const auto requests = Requests();
  ASSERT_EQ(requests.size(), 1u);
  EXPECT_EQ(requests[0].method, "POST");
  EXPECT_EQ(requests[0].path, Admin("/services/maps/roads.MapServer/iteminfo/edit"));
  EXPECT_EQ(PartNames(requests[0]), (std::vector<std::string>{"f", "serviceItemInfo", "thumbnail"}));
  ASSERT_EQ(requests[0].parts.size(), 3u);
  EXPECT_EQ(requests[0].parts[0].content, "json");
  const RecordedPart& thumbnail = requests[0].parts[2];
  EXPECT_EQ(thumbnail.contentType, "application/octet-stream");
  // Only the ending is checked, because the rest of the file name is not fixed by this test.
  EXPECT_TRUE(thumbnail.filename.ends_with(".png")) << thumbnail.filename;
  EXPECT_EQ(thumbnail.size, image.size());

  const auto edit = Data().EditedItemInfo("maps/roads.MapServer");
  ASSERT_TRUE(edit);
  EXPECT_EQ(edit->json, JsonTextOf(info.Get()));
  EXPECT_NE(edit->json.find(R"("tags":["a","b"])"), std::string::npos);
  ASSERT_TRUE(edit->thumbnail);
  // Compares whole strings, so a cut at a zero byte or a lost chunk would show here.
  EXPECT_EQ(*edit->thumbnail, image);
  EXPECT_EQ(m_temp.Entries(), 0u);
}

// Four different reasons for having no usable image must all give the same request: a form with
// two fields and no parts. A thumbnail problem is therefore not an error of the update.
TEST_F(ItemInfoTest, ItemDescriptionWithoutAThumbnailGoesAsAForm) {
  struct Case {
    const char* label;
    ComPtr<IItemInfo> info;
  } cases[] = {
      {"no thumbnail", NewItemInfo()},
      {"thumbnail not written", Scripted(ScriptedItemInfo::Mode::SaveFails)},
      {"written as nothing", Scripted(ScriptedItemInfo::Mode::SaveWritesNothing)},
      {"file gone", Scripted(ScriptedItemInfo::Mode::SaveRemovesTheFile)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    // The log is cleared for each case, since all four post to the same path and exactly one
    // request is expected of each.
    m_site.ClearLog();
    ASSERT_EQ(Rest()->UpdateServiceItemInfo(Bstr(u"roads").Get(), Bstr(u"MapServer").Get(),
                                            nullptr, c.info.Get()),
              S_OK);
    const auto requests = Requests();
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].method, "POST");
    EXPECT_EQ(requests[0].path, Admin("/services/roads.MapServer/iteminfo/edit"));
    EXPECT_TRUE(requests[0].parts.empty());
    const std::string json = JsonTextOf(c.info.Get());
    EXPECT_EQ(FieldsOf(requests[0]),
              (std::vector<std::string>{"f=json", "serviceItemInfo=" + json}));
    const auto edit = Data().EditedItemInfo("roads.MapServer");
    ASSERT_TRUE(edit);
    EXPECT_EQ(edit->json, json);
    // Absent and not merely empty, so the site is never handed a thumbnail of zero bytes.
    EXPECT_FALSE(edit->thumbnail);
    EXPECT_EQ(m_temp.Entries(), 0u);
  }
}

TEST_F(ItemInfoTest, ItemDescriptionRefusalsSayWhyAndSendNothing) {
  ComPtr<IItemInfo> info = NewItemInfo("\x89PNG");
  ComPtr<IItemInfo> noFiles = Scripted(ScriptedItemInfo::Mode::NoFiles);
  ComPtr<IItemInfo> noDescription = Scripted(ScriptedItemInfo::Mode::NoDescription);
  struct Case {
    const char* label;
    const char16_t* name;
    const char16_t* type;
    // A borrowed pointer. The ComPtr variables above own the objects and have to outlive the
    // table.
    IItemInfo* info;
    HRESULT expected;
  } cases[] = {
      {"empty name", u"", u"MapServer", info.Get(), E_FAIL},
      {"empty type", u"roads", u"", info.Get(), E_FAIL},
      {"NULL item info", u"roads", u"MapServer", nullptr, E_FAIL},
      {"no IItemInfoIO", u"roads", u"MapServer", noFiles.Get(), E_FAIL},
      {"no description", u"roads", u"MapServer", noDescription.Get(), E_FAIL},
      {"folder ..", u"../roads", u"MapServer", info.Get(), E_INVALIDARG},
      {"type with /", u"roads", u"Map/Server", info.Get(), E_INVALIDARG},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    // Clears the thread's COM error first, so that a text found after the call belongs to this
    // case and not to the one before.
    SetErrorInfo(0, nullptr);
    EXPECT_EQ(Rest()->UpdateServiceItemInfo(Bstr(c.name).Get(), Bstr(c.type).Get(), nullptr,
                                            c.info),
              c.expected);
    EXPECT_FALSE(TakeThreadError().description.empty());
    // The log is not cleared inside the loop, so a request sent by one case would make the later
    // ones fail too; the first trace shows the culprit.
    EXPECT_TRUE(Requests().empty());
    EXPECT_EQ(m_temp.Entries(), 0u);
  }
}

TEST_F(ItemInfoTest, ItemDescriptionTheSiteRefusesLeavesNoFile) {
  // The site has no service at this path: both shapes fail with the request's failure.
  for (ComPtr<IItemInfo> info : {NewItemInfo("\x89PNG"), NewItemInfo()}) {
    m_site.ClearLog();
    SetErrorInfo(0, nullptr);
    EXPECT_TRUE(FAILED(Rest()->UpdateServiceItemInfo(Bstr(u"a/b/roads").Get(),
                                                     Bstr(u"MapServer").Get(), nullptr,
                                                     info.Get())));
    // One request shows that the failure came from the site's answer and not from an argument
    // check.
    EXPECT_EQ(Requests().size(), 1u);
    EXPECT_TRUE(TakeThreadError().present);
    EXPECT_EQ(m_temp.Entries(), 0u);
  }
}

// Uses no fixture, because it needs a site with a TLS certificate. It therefore registers the
// classes itself, before any object is made by CLSID, and gives the admin the authority's
// certificate so that the site's certificate can be verified.
TEST(ItemDescriptionOverHttps, BothShapesArrive) {
  RegisterLibraryClasses();
  PrivateTempFolder temp;
  LocalTestSite site(ServerTls::CaSigned);
  ComPtr<IMeridonServerObjectAdmin> admin =
      BoundSiteAdmin(site.Url("/admin"), TestCertificates::Get().authority.certificate);
  ASSERT_TRUE(admin);
  const struct {
    ComPtr<IItemInfo> info;
    std::vector<std::string> parts;
  } cases[] = {
      {NewItemInfo("\x89PNG"), {"f", "serviceItemInfo", "thumbnail"}},
      {NewItemInfo(), {}},
  };
  for (const auto& c : cases) {
    site.ClearLog();
    // Called directly on the main admin interface, where the fixture tests go through
    // IRESTServerObjectAdmin.
    ASSERT_EQ(admin->UpdateServiceItemInfo(Bstr(u"roads").Get(), Bstr(u"MapServer").Get(),
                                           nullptr, c.info.Get()),
              S_OK);
    const auto requests = site.Server().Requests();
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_TRUE(requests[0].secure);
    EXPECT_EQ(PartNames(requests[0]), c.parts);
    const auto edit = site.Module<SiteDataModule>().EditedItemInfo("roads.MapServer");
    ASSERT_TRUE(edit);
    EXPECT_EQ(edit->json, JsonTextOf(c.info.Get()));
    // A thumbnail is expected exactly when parts are: three parts give true, none gives false.
    // Both cases edit the same service, so the second also shows that the first image is not
    // carried over.
    EXPECT_EQ(edit->thumbnail.has_value(), !c.parts.empty());
  }
  EXPECT_EQ(temp.Entries(), 0u);
}

}  // namespace
}  // namespace ltv::test
