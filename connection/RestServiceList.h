// RestServiceList: the services of a site's REST listing as list entries, made one per Next.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "LTVClient/model/IEnumServerObjectConfigurationInfo.h"
#include "frame/Bstr.h"
#include "frame/ComObject.h"

namespace ltv {

// Keeps the listed services as their checked texts alone, one record each in one buffer, and
// makes a service's spatial-data-server list entry (with the "WebCapabilities" information set)
// when Next hands it out, so that a long listing holds neither an object nor an allocation per
// service.
class RestServiceList final
    : public ComObject<RestServiceList, IEnumServerObjectConfigurationInfo> {
 public:
  static constexpr const OLECHAR* kClassName = u"RestServiceList";

  // The records of a listing, appended service by service.
  class Records {
   public:
    // Appends a service's UTF-8 texts: a name and type an entry holds, its URL and its
    // capabilities.
    void Append(std::string_view name, std::string_view type, std::string_view url,
                std::string_view capabilities);
    void Clear();
    LONG Count() const { return m_count; }

   private:
    friend class RestServiceList;
    std::string m_bytes;
    std::string m_lastType;
    std::string m_lastUrl;
    LONG m_count = 0;
  };

  explicit RestServiceList(Records records) : m_records(std::move(records)) {}

  // The texts of the next service without an entry object: S_FALSE at the end.
  HRESULT NextTexts(Bstr& name, Bstr& type, Bstr& url, Bstr& capabilities);

  HRESULT Next(IServerObjectConfigurationInfo** outItem) override;
  HRESULT Reset() override;
  HRESULT Count(LONG* outCount) override;

 private:
  ~RestServiceList() override = default;

  // The place in the records of the next service, and what it may repeat of the one before.
  struct Cursor {
    std::size_t offset = 0;
    Bstr type;
    std::string url;
  };

  // The texts of the record at `cursor`, moving it past the record.
  HRESULT ReadRecord(Cursor& cursor, Bstr& name, Bstr& type, Bstr& url, Bstr& capabilities) const;

  Records m_records;
  Cursor m_cursor;
};

}  // namespace ltv
