// RestServiceListReader: the services of a REST listing read from the answer's parse events
// straight into the kept records of a RestServiceList, without a tree of the answer.
#pragma once

#include <functional>
#include <string>

#include "connection/RestServiceList.h"
#include "platform/data/JsonEvents.h"

namespace ltv {

class RestServiceListReader final : public platform::json::JsonEvents {
 public:
  // The texts of one listed service as the listing names them (an absent text or one that is
  // no string, number or boolean is empty), in UTF-16; the type may be shared with the service
  // before. `keptUrl` is the check's answer: the URL to keep, in UTF-8.
  struct Listed {
    Bstr name;
    const Bstr& type;
    Bstr capabilities, url;
    std::string keptUrl;
  };
  // Checks a listed service: S_OK to keep it (with `keptUrl` the URL to keep), else the failure
  // with its error object installed.
  using CheckEntry = std::function<HRESULT(Listed&)>;

  explicit RestServiceListReader(CheckEntry check) : m_check(std::move(check)) {}

  bool Scalar(std::string* text) override;
  bool Key(std::string& name) override;
  bool StartObject() override;
  bool EndObject() override;
  bool StartArray() override;
  bool EndArray() override;

  // The outcome once the answer is read: S_OK with the records of the answer's (last)
  // "services" array; E_FAIL without one or for an element that is no object; the refusal of
  // more than kMaxListedServices services; else the first refused service's failure.
  HRESULT Finish(RestServiceList::Records& outRecords);

 private:
  enum class Field { None, Name, Type, Capabilities, Url };

  // A value that is an object (or an array) starts at the current depth.
  void StartContainer(bool object);
  void StartServices();
  void NonObjectElement();
  void SetField(std::string* text);
  void EndEntry();

  CheckEntry m_check;
  int m_depth = 0;
  bool m_servicesKey = false;  // the current member of the answer is "services"
  bool m_servicesArray = false;
  bool m_inServices = false;
  bool m_inEntry = false;
  Field m_field = Field::None;
  std::string m_texts[4];  // name, type, capabilities, url of the entry being read
  std::string m_lastType;  // the type of the service before, as m_type holds it
  Bstr m_type;
  LONG m_listed = 0;
  HRESULT m_failure = S_OK;
  RestServiceList::Records m_records;
};

}  // namespace ltv
