// Helpers of the uploads tests: a connection to the local test site that gives what the uploads
// client binds to, service names, test files and a tracker that records what it was told.
#pragma once

#include <fstream>
#include <string>
#include <vector>

#include "LTVClient/Clsids.h"
#include "LTVClient/connection/ILTVServerConnection4.h"
#include "LTVClient/connection/ILTVServerObjectName.h"
#include "LTVClient/frame/ICancelTracker.h"
#include "LTVClient/frame/IProgressStepper.h"
#include "connection/RestServerInfo.h"
#include "frame/Bstr.h"
#include "frame/Variant.h"
#include "platform/com/ComApi.h"
#include "platform/data/IPropertySet.h"
#include "support/AdminTestSupport.h"
#include "support/LibraryClasses.h"
#include "support/LocalTestSite.h"
#include "support/UploadsModule.h"

namespace ltv::test {

// A connection to the local site: its request object, CONNECTIONMODE and "adminUrl", and the
// REST URL "<site>/rest/services/<name>/<type>" of a service.
class UploadsConnection final : public Connection4Stub<UploadsConnection> {
 public:
  static constexpr const OLECHAR* kClassName = u"UploadsConnection";

  UploadsConnection(const LocalTestSite& site, LONG mode, const std::string& adminUrl)
      : m_restUrl(platform::Utf8ToUtf16(site.Url("/rest/services"))) {
    BqCreateInstance(CLSID_PropertySet, m_properties.Put());
    m_properties->SetProperty(Bstr(u"CONNECTIONMODE").Get(), Variant::FromInt32(mode));
    if (!adminUrl.empty()) {
      m_properties->SetProperty(Bstr(u"adminUrl").Get(),
                                Variant::FromString(platform::Utf8ToUtf16(adminUrl).c_str()));
    }
    CreateRequester(m_properties.Get(), m_requester);
  }

  HRESULT get_Requester(IUnknown** outRequester) override {
    *outRequester = nullptr;
    return m_requester
               ? m_requester->QueryInterface(IID_IUnknown, reinterpret_cast<void**>(outRequester))
               : S_OK;
  }
  HRESULT get_ConnectionProperties(IPropertySet** outProperties) override {
    return m_properties.CopyTo(outProperties);
  }
  HRESULT GetServerObjectUrl(LONG urlKind, ILTVServerObjectName* name, BSTR* outUrl) override {
    *outUrl = nullptr;
    if (urlKind != 1 || !name) return E_INVALIDARG;
    if (m_urlFailure != S_OK) return m_urlFailure;
    Bstr service, type;
    name->get_Name(service.Put());
    name->get_Type(type.Put());
    const std::u16string url =
        m_restUrl + u"/" + std::u16string(service.View()) + u"/" + std::u16string(type.View());
    *outUrl = Bstr(url).Detach();
    return S_OK;
  }
  void FailServiceUrls(HRESULT failure) { m_urlFailure = failure; }

 private:
  ~UploadsConnection() override = default;

  std::u16string m_restUrl;
  ComPtr<IPropertySet> m_properties;
  ComPtr<IRestRequester> m_requester;
  HRESULT m_urlFailure = S_OK;
};

// An item the site holds already.
inline UploadRecord Record(std::string id, std::string name = "", bool committed = false) {
  UploadRecord record;
  record.id = std::move(id);
  record.name = std::move(name);
  record.committed = committed;
  return record;
}

inline ComPtr<ILTVServerObjectName> ServiceName(const char16_t* name, const char16_t* type) {
  ComPtr<ILTVServerObjectName> service =
      CreateByClsid<ILTVServerObjectName>(CLSID_LTVServerObjectName);
  if (service) {
    service->put_Name(Bstr(name).Get());
    service->put_Type(Bstr(type).Get());
  }
  return service;
}

// `size` bytes that differ from part to part: byte i is (i * 7 + i / 251) mod 256.
inline std::string PatternBytes(std::size_t size) {
  std::string bytes(size, '\0');
  for (std::size_t i = 0; i < size; ++i) bytes[i] = static_cast<char>((i * 7 + i / 251) & 0xFF);
  return bytes;
}

inline std::string WriteFile(const std::string& folder, const std::string& name,
                             const std::string& bytes) {
  const std::string path = folder + "/" + name;
  std::ofstream(path, std::ios::binary) << bytes;
  return path;
}

// A tracker that records the texts and steps it is given, in order, and asks to stop when its
// Continue has been asked `stopAtCheck` times (0: never). Its sink may lack the stepper, and the
// tracker may have no sink.
class RecordingTracker final : public ComObject<RecordingTracker, ICancelTracker> {
 public:
  static constexpr const OLECHAR* kClassName = u"RecordingTracker";

  class Sink final : public ComObject<Sink, IProgressSink, IProgressStepper> {
   public:
    static constexpr const OLECHAR* kClassName = u"RecordingSink";
    Sink(std::vector<std::u16string>& events, bool stepper)
        : m_events(events), m_stepper(stepper) {}
    HRESULT InternalQueryInterface(REFIID iid, void** out) override {
      if (!m_stepper && iid == IID_IProgressStepper) {
        *out = nullptr;
        return E_NOINTERFACE;
      }
      return ComObject::InternalQueryInterface(iid, out);
    }
    HRESULT put_Message(BSTR text) override {
      m_events.emplace_back(Bstr(text).View());
      return S_OK;
    }
    HRESULT Step() override {
      m_events.emplace_back(u"step");
      return S_OK;
    }
    HRESULT get_MaxRange(LONG*) override { return E_NOTIMPL; }
    HRESULT get_Position(LONG*) override { return E_NOTIMPL; }
    HRESULT put_Position(LONG) override { return E_NOTIMPL; }

   private:
    ~Sink() override = default;
    std::vector<std::u16string>& m_events;
    bool m_stepper;
  };

  RecordingTracker(int stopAtCheck, bool sink = true, bool stepper = true)
      : m_stopAtCheck(stopAtCheck) {
    if (sink) m_sink = MakeObject<Sink>(events, stepper);
  }
  HRESULT get_ProgressSink(IProgressSink** outSink) override { return m_sink.CopyTo(outSink); }
  HRESULT Continue(VARIANT_BOOL* outContinue) override {
    ++checks;
    events.emplace_back(u"check");
    *outContinue = m_stopAtCheck != 0 && checks >= m_stopAtCheck ? VARIANT_FALSE : VARIANT_TRUE;
    return S_OK;
  }

  std::vector<std::u16string> events;
  int checks = 0;

 private:
  ~RecordingTracker() override = default;
  int m_stopAtCheck;
  ComPtr<IProgressSink> m_sink;
};

}  // namespace ltv::test
