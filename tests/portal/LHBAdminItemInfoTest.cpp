// A hosted service's item information, metadata and tiling file through the portal: the
// thumbnail's download, the multipart part order of the updates, the metadata document, the
// tiling file written whole or not at all, and no temporary file left behind.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "platform/data/IItemInfo.h"
#include "portal/PortalSiteFixture.h"
#include "support/PortalItemsModule.h"
#include "support/TempEnvironmentFolder.h"

namespace ltv::test {
namespace {

// Eight signature bytes and the six of "-thumb" make the 14. The same string is served as the
// thumbnail and later expected in the upload, so a changed byte on the way is noticed.
const std::string kPng("\x89PNG\r\n\x1a\n-thumb", 14);

// Reads and updates the information, metadata and tiling file of the service "Roads", then checks
// the recorded requests and the temporary folder. An item read from the portal can be sent back
// through an update, so its thumbnail passes from download to upload. Tests clear the request log
// between those steps, so that the counts cover the update alone.
class ItemInfoTest : public PortalSiteTest {
 protected:
  void SetUp() override {
    PortalSiteTest::SetUp();
    // The item is set up twice: Content() holds the entry by which the service name is found,
    // Items() the item's own JSON and the files beneath it. Both must use the id "item1".
    Content().AddItem(MakePortalItem("item1", kPortalUser, "Roads", "Map Service", "Roads"));
    Items().SetItem("item1", {{"id", "item1"},
                              {"title", "Roads"},
                              {"snippet", "All roads"},
                              {"tags", {"a", "b"}},
                              {"thumbnail", "thumbnail/t.png"}});
    Items().SetInfoFile("item1", "thumbnail/t.png", kPng);
  }
  PortalItemsModule& Items() { return m_site.Module<PortalItemsModule>(); }
  // Compares whole paths after putting "/portal" in front, so a missing "/rest" or trailing slash
  // counts as a different address.
  std::vector<RecordedRequest> SentTo(const std::string& path) const {
    std::vector<RecordedRequest> found;
    for (const RecordedRequest& request : Requests()) {
      if (request.path == "/portal" + path) found.push_back(request);
    }
    return found;
  }
  // What the library left in its temporary folder (the folder itself, made on first use, aside).
  std::size_t TemporaryEntries() const {
    std::size_t count = 0;
    for (auto entry = std::filesystem::recursive_directory_iterator(m_temporary.Path());
         entry != std::filesystem::recursive_directory_iterator(); ++entry) {
      // Entries directly in the folder have depth 0 and are passed over; this also leaves out the
      // tiling.xml a test writes there. Whatever lies deeper counts as left behind.
      if (entry.depth() == 0) continue;
      ADD_FAILURE() << "left behind: " << entry->path();
      ++count;
    }
    return count;
  }
  // Keeps the order and any repeated names, so a comparison checks the sequence of the multipart
  // body.
  static std::vector<std::string> PartNames(const RecordedRequest& request) {
    std::vector<std::string> names;
    for (const RecordedPart& part : request.parts) names.push_back(part.name);
    return names;
  }
  ComPtr<IItemInfo> Read() {
    ComPtr<IItemInfo> info;
    // EXPECT is used because gtest's ASSERT macros return without a value and do not fit a
    // function with a result. Callers therefore assert the returned pointer themselves.
    EXPECT_EQ(m_admin->GetServiceItemInfo(Bstr(u"Roads").Get(), Bstr(u"MapServer").Get(), nullptr,
                                          info.Put()),
              S_OK);
    return info;
  }

  // The library's temporary files go to a folder of the test's own.
  TempEnvironmentFolder m_temporary{"TMPDIR", "ltv-portal-items"};
};

TEST_F(ItemInfoTest, ReadsTheItemWithItsThumbnail) {
  ComPtr<IItemInfo> info = Read();
  ASSERT_TRUE(info);
  Bstr text;
  info->get_Snippet(text.Put());
  EXPECT_EQ(text.View(), u"All roads");
  VARIANT_BOOL has = VARIANT_FALSE;
  info->get_HasThumbnail(&has);
  EXPECT_EQ(has, VARIANT_TRUE);
  EXPECT_EQ(SentTo("/sharing/rest/content/items/item1/").size(), 1u);
  EXPECT_EQ(SentTo("/sharing/rest/content/items/item1/info/thumbnail/t.png").size(), 1u);
  EXPECT_EQ(TemporaryEntries(), 0u);
  // Without "thumbnail" nothing more is asked; a missing thumbnail file leaves none.
  for (const JsonValue& item : {JsonValue{{"title", "Roads"}},
                                JsonValue{{"title", "Roads"}, {"thumbnail", "thumbnail/gone"}}}) {
    SCOPED_TRACE(item.dump());
    m_site.Server().ClearLog();
    Items().SetItem("item1", item);
    info = Read();
    ASSERT_TRUE(info);
    // The flag still holds VARIANT_TRUE from the first read, so the first pass shows that the call
    // writes VARIANT_FALSE.
    info->get_HasThumbnail(&has);
    EXPECT_EQ(has, VARIANT_FALSE);
  }
  EXPECT_EQ(TemporaryEntries(), 0u);
}

TEST_F(ItemInfoTest, UpdateSendsThePartsInOrderWithTheThumbnailBeforeTheTags) {
  ComPtr<IItemInfo> withThumbnail = Read();
  ASSERT_TRUE(withThumbnail);
  ComPtr<IItemInfo> without;
  // An item info made by hand, with nothing but a title, stands for an update without a thumbnail.
  ASSERT_EQ(BqCreateInstance(CLSID_ItemInfo, without.Put()), S_OK);
  without->put_Title(Bstr(u"Plain").Get());
  m_site.Server().ClearLog();
  // The one without a thumbnail goes first, so updates[0] and updates[1] below follow this order.
  for (IItemInfo* info : {without.Get(), withThumbnail.Get()}) {
    ASSERT_EQ(m_admin->UpdateServiceItemInfo(Bstr(u"Roads").Get(), Bstr(u"MapServer").Get(),
                                             nullptr, info),
              S_OK);
  }
  const std::vector<RecordedRequest> updates =
      SentTo("/sharing/content/users/publisher/items/item1/update");
  ASSERT_EQ(updates.size(), 2u);
  // Fields that were not set are still sent, as empty parts; the thumbnail part alone is left out.
  EXPECT_EQ(PartNames(updates[0]),
            (std::vector<std::string>{"f", "title", "description", "snippet", "accessinformation",
                                      "licenseinfo", "tags"}));
  EXPECT_EQ(updates[0].parts[1].content, "Plain");
  EXPECT_EQ(updates[0].parts[2].content, "");
  EXPECT_EQ(PartNames(updates[1]),
            (std::vector<std::string>{"f", "title", "description", "snippet", "accessinformation",
                                      "licenseinfo", "thumbnail", "tags"}));
  // Part 6 is "tags" in the first update and the thumbnail in the second, where the tags move on
  // to part 7. The item's tags "a" and "b" arrive there joined as "a,b".
  EXPECT_EQ(updates[1].parts[6].content, kPng);
  EXPECT_EQ(updates[1].parts[6].contentType, "application/octet-stream");
  EXPECT_EQ(updates[1].parts[7].content, "a,b");
  EXPECT_EQ(TemporaryEntries(), 0u);
}

// A missing metadata file is no failure: the call gives S_OK and a property set, although the
// request for the file was sent. After the file is added, the set read from it is uploaded again.
TEST_F(ItemInfoTest, MetadataIsReadOrEmptyAndUploadedAsMetadataXml) {
  const std::string document = "<?xml version=\"1.0\"?><metadata><title>Roads</title></metadata>";
  ComPtr<IPropertySet> empty;
  ASSERT_EQ(m_admin->GetServiceItemMetadata(Bstr(u"Roads").Get(), Bstr(u"MapServer").Get(), nullptr,
                                            empty.Put()),
            S_OK);
  ASSERT_TRUE(empty);
  EXPECT_EQ(SentTo("/sharing/content/items/item1/info/metadata/metadata.xml").size(), 1u);
  Items().SetInfoFile("item1", "metadata/metadata.xml", document);
  ComPtr<IPropertySet> metadata;
  ASSERT_EQ(m_admin->GetServiceItemMetadata(Bstr(u"Roads").Get(), Bstr(u"MapServer").Get(), nullptr,
                                            metadata.Put()),
            S_OK);
  ASSERT_TRUE(metadata);
  m_site.Server().ClearLog();
  ASSERT_EQ(m_admin->UpdateServiceItemMetadata(Bstr(u"Roads").Get(), Bstr(u"MapServer").Get(),
                                               nullptr, metadata.Get()),
            S_OK);
  const std::vector<RecordedRequest> updates =
      SentTo("/sharing/content/users/publisher/items/item1/update");
  ASSERT_EQ(updates.size(), 1u);
  EXPECT_EQ(PartNames(updates[0]), (std::vector<std::string>{"f", "metadata"}));
  EXPECT_EQ(updates[0].parts[1].filename, "metadata.xml");
  // Looks for one element rather than comparing the whole text, so the test does not depend on how
  // the document is written out again.
  EXPECT_NE(updates[0].parts[1].content.find("<title>Roads</title>"), std::string::npos);
  EXPECT_EQ(TemporaryEntries(), 0u);
}

TEST_F(ItemInfoTest, TheTilingFileIsWrittenWholeOrNotAtAll) {
  // Lies directly in the folder, where TemporaryEntries does not count it.
  const std::filesystem::path target = std::filesystem::path(m_temporary.Path()) / "tiling.xml";
  const Bstr targetPath = Bstr::FromUtf8(target.string());
  // Nothing to download: the file the caller had stays as it was.
  { std::ofstream(target) << "earlier"; }
  EXPECT_FALSE(SUCCEEDED(m_admin->GetTilingServiceXml(Bstr(u"Roads").Get(),
                                                      Bstr(u"MapServer").Get(), targetPath.Get())));
  std::stringstream kept;
  kept << std::ifstream(target).rdbuf();
  EXPECT_EQ(kept.str(), "earlier");
  Items().SetInfoFile("item1", "tilingservice.xml", "<TilingService/>");
  ASSERT_EQ(m_admin->GetTilingServiceXml(Bstr(u"Roads").Get(), Bstr(u"MapServer").Get(),
                                         targetPath.Get()),
            S_OK);
  std::stringstream written;
  written << std::ifstream(target).rdbuf();
  EXPECT_EQ(written.str(), "<TilingService/>");
  std::filesystem::remove(target);
  EXPECT_EQ(TemporaryEntries(), 0u);
  m_site.Server().ClearLog();
  // An empty target path is refused before the portal is asked, although the file is available.
  EXPECT_EQ(
      m_admin->GetTilingServiceXml(Bstr(u"Roads").Get(), Bstr(u"MapServer").Get(), Bstr(u"").Get()),
      E_FAIL);
  EXPECT_TRUE(Requests().empty());
}

// Each call has a single thing missing: the service name, the out pointer, the item info, the type
// name or the metadata. The one check of the log at the end covers all five.
TEST_F(ItemInfoTest, ArgumentFailuresSendNothing) {
  ComPtr<IItemInfo> info;
  ComPtr<IPropertySet> metadata;
  EXPECT_EQ(
      m_admin->GetServiceItemInfo(Bstr(u"").Get(), Bstr(u"MapServer").Get(), nullptr, info.Put()),
      E_FAIL);
  EXPECT_EQ(
      m_admin->GetServiceItemInfo(Bstr(u"Roads").Get(), Bstr(u"MapServer").Get(), nullptr, nullptr),
      E_FAIL);
  EXPECT_EQ(m_admin->UpdateServiceItemInfo(Bstr(u"Roads").Get(), Bstr(u"MapServer").Get(), nullptr,
                                           nullptr),
            E_FAIL);
  EXPECT_EQ(m_admin->GetServiceItemMetadata(Bstr(u"Roads").Get(), Bstr(u"").Get(), nullptr,
                                            metadata.Put()),
            E_FAIL);
  EXPECT_EQ(m_admin->UpdateServiceItemMetadata(Bstr(u"Roads").Get(), Bstr(u"MapServer").Get(),
                                               nullptr, nullptr),
            E_FAIL);
  EXPECT_TRUE(Requests().empty());
}

}  // namespace
}  // namespace ltv::test
