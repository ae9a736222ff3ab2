// A service's item information with its thumbnail and its metadata document, read from the
// local test site: the URLs, the objects handed out and no temporary file left behind.
#include "LTVClient/admin/IRESTServerObjectAdmin.h"
#include "platform/data/IItemInfo.h"
#include "platform/data/StreamComponents.h"
#include "siteadmin/PrivateTempFolder.h"
#include "siteadmin/SiteAdminTestSupport.h"
#include "support/SiteDataModule.h"

namespace ltv::test {
namespace {

class ItemInfoTest : public SiteAdminTest {
 protected:
  SiteDataModule& Data() { return m_site.Module<SiteDataModule>(); }
  PrivateTempFolder m_temp;
  IRESTServerObjectAdmin* Rest() {
    if (!m_rest) m_rest = m_admin.TryAs<IRESTServerObjectAdmin>();
    return m_rest.Get();
  }
  ComPtr<IRESTServerObjectAdmin> m_rest;
};

TEST_F(ItemInfoTest, ItemInformationComesWithItsThumbnailDownloadedAndRemoved) {
  Data().SetItemInfo("maps/roads.MapServer",
                     R"({"title":"Roads","tags":["a","b"],"thumbnail":"thumbnail/t.png"})");
  Data().SetItemFile("maps/roads.MapServer", "thumbnail/t.png", std::string("\x89PNG\r\n", 6));
  Data().SetItemInfo("roads.MapServer", R"({"title":"Bare","thumbnail":"thumbnail/none.png"})");
  struct Case {
    const char16_t* name;
    std::string path;
    const char16_t* title;
    VARIANT_BOOL thumbnail;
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
    ASSERT_EQ(requests.size(), c.requests);
    EXPECT_EQ(requests[0].path, c.path);
    EXPECT_EQ(FieldsOf(requests[0]), std::vector<std::string>{"f=json"});
  }
  EXPECT_EQ(m_temp.Entries(), 0u);

  ComPtr<IItemInfo> none;
  EXPECT_EQ(Rest()->GetServiceItemInfo(Bstr(u"").Get(), Bstr(u"MapServer").Get(), nullptr,
                                        none.Put()),
            E_FAIL);
  EXPECT_EQ(Rest()->GetServiceItemInfo(Bstr(u"roads").Get(), Bstr(u"Map/Server").Get(), nullptr,
                                        none.Put()),
            E_INVALIDARG);
}

TEST_F(ItemInfoTest, MetadataIsReadAndAMissingDocumentIsEmpty) {
  Data().SetMetadata("roads.MapServer",
                     "<?xml version=\"1.0\"?><metadata><title>Roads</title></metadata>");
  ComPtr<IPropertySet> metadata;
  ASSERT_EQ(Rest()->GetServiceItemMetadata(Bstr(u"roads").Get(), Bstr(u"MapServer").Get(),
                                            nullptr, metadata.Put()),
            S_OK);
  ASSERT_TRUE(metadata);
  ULARGE_INTEGER size{};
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

TEST_F(ItemInfoTest, MetadataIsUploadedAsMetadataXmlFromAPrivateFolder) {
  Data().SetMetadata("roads.MapServer",
                     "<?xml version=\"1.0\"?><metadata><title>Roads</title></metadata>");
  ComPtr<IPropertySet> metadata;
  ASSERT_EQ(Rest()->GetServiceItemMetadata(Bstr(u"roads").Get(), Bstr(u"MapServer").Get(),
                                           nullptr, metadata.Put()),
            S_OK);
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
  EXPECT_EQ(names, (std::vector<std::string>{"f", "folder", "file"}));
  ASSERT_EQ(requests[0].parts.size(), 3u);
  const RecordedPart& file = requests[0].parts[2];
  EXPECT_EQ(file.filename, "metadata.xml");
  EXPECT_EQ(file.contentType, "application/octet-stream");
  EXPECT_NE(file.content.find("Roads"), std::string::npos);
  EXPECT_EQ(metadata.TryAs<IPersistStreamInit>()->IsDirty(), S_FALSE);
  EXPECT_EQ(m_temp.Entries(), 0u);

  // A refused upload leaves nothing behind either; a bad name sends nothing and makes no file.
  m_site.ClearLog();
  EXPECT_TRUE(FAILED(Rest()->UpdateServiceItemMetadata(
      Bstr(u"maps/streets").Get(), Bstr(u"MapServer").Get(), nullptr, metadata.Get())));
  EXPECT_EQ(m_temp.Entries(), 0u);
  m_site.ClearLog();
  EXPECT_EQ(Rest()->UpdateServiceItemMetadata(Bstr(u"").Get(), Bstr(u"MapServer").Get(), nullptr,
                                              metadata.Get()),
            E_FAIL);
  EXPECT_EQ(Rest()->UpdateServiceItemMetadata(Bstr(u"streets").Get(), Bstr(u"MapServer").Get(),
                                              nullptr, nullptr),
            E_FAIL);
  EXPECT_TRUE(Requests().empty());
  EXPECT_EQ(m_temp.Entries(), 0u);
}

}  // namespace
}  // namespace ltv::test
