// The named string-table ids: each is an entry of the string table source, and no id has two
// names.
#include "frame/StringIds.h"

#include <gtest/gtest.h>

#include <fstream>
#include <set>
#include <sstream>
#include <string>

namespace ltv {
namespace {

// The ids of the "STRING <id> ..." lines of the string table source.
std::set<UINT> TableIds() {
  std::ifstream file(LTV_FIXTURES_DIR "/../../resources/strings.res");
  EXPECT_TRUE(file.is_open());
  std::set<UINT> ids;
  std::string line;
  while (std::getline(file, line)) {
    std::istringstream fields(line);
    std::string keyword;
    UINT id = 0;
    if (fields >> keyword >> id && keyword == "STRING") ids.insert(id);
  }
  return ids;
}

TEST(StringIds, EveryNamedIdIsAnEntryOfTheTable) {
  const std::set<UINT> table = TableIds();
  ASSERT_FALSE(table.empty());
  for (const UINT id : kNamedStringIds) {
    EXPECT_TRUE(table.count(id)) << "string " << id << " is not in resources/strings.res";
  }
}

TEST(StringIds, NoIdIsNamedTwice) {
  const std::set<UINT> unique(std::begin(kNamedStringIds), std::end(kNamedStringIds));
  EXPECT_EQ(unique.size(), std::size(kNamedStringIds));
}

}  // namespace
}  // namespace ltv
