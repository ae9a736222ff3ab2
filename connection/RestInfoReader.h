// RestInfoReader: what the connection takes of a site's REST info answer, read from its parse
// events so that no long text of the answer is ever held whole.
#pragma once

#include <cstddef>
#include <string>

#include "connection/AnswerLimits.h"
#include "frame/Bstr.h"
#include "platform/data/JsonEvents.h"

namespace ltv {

class RestInfoReader final : public platform::json::JsonEvents {
 public:
  bool Scalar(std::string* text) override;
  bool Number(double value, std::string* text) override;
  bool Key(std::string& name) override;
  bool StartObject() override;
  bool EndObject() override;
  bool StartArray() override;
  bool EndArray() override;
  // A text longer than any URL is cut while it is parsed; only its length is kept.
  std::size_t LongestString() const override { return kMaxAnswerTextLength; }
  bool LongString(std::size_t units) override;

  // The answer's "owningSystemUrl" (a string, number or boolean, as its text; else not named),
  // the last of that name counting: E_FAIL with an error text when it is longer than
  // kMaxAnswerTextLength.
  HRESULT OwningSystemUrl(bool& outNamed, Bstr& outUrl) const;
  // The answer's (last) "currentVersion"; false when it is absent or no number.
  bool CurrentVersion(double& outVersion) const;

 private:
  enum class Member { Other, OwningSystemUrl, CurrentVersion };

  // The value of the current member starts: an object or array is neither member's value.
  void Value(const std::string* text, const double* number);

  int m_depth = 0;
  Member m_member = Member::Other;
  std::size_t m_cutLength = 0;  // of the string about to come, when the parse cut it
  bool m_named = false;
  std::string m_owning;
  std::size_t m_owningLength = 0;  // the full length of a cut owning system URL, else 0
  bool m_hasVersion = false;
  double m_version = 0.0;
};

}  // namespace ltv
