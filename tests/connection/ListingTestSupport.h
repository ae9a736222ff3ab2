// Helpers of the listing tests: the names an enumerator hands out, the folders a connection lists.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "LTVClient/connection/ILTVEnumServerObjectName.h"
#include "LTVClient/connection/ILTVServerConnection4.h"
#include "LTVClient/connection/ILTVServerObjectName3.h"
#include "LTVClient/frame/IEnumBSTR.h"
#include "frame/Bstr.h"
#include "frame/ComPtr.h"

namespace ltv::test {

// "name|type|parent|url" of every name the enumerator hands out, then its end result.
inline std::vector<std::string> Drain(ILTVEnumServerObjectName* names) {
  std::vector<std::string> listed;
  for (;;) {
    ComPtr<ILTVServerObjectName> name;
    const HRESULT hr = names->Next(name.Put());
    if (hr != S_OK) {
      EXPECT_EQ(hr, S_FALSE);
      EXPECT_FALSE(name);
      return listed;
    }
    Bstr text, type, parent, url;
    name->get_Name(text.Put());
    name->get_Type(type.Put());
    name.TryAs<ILTVServerObjectName2>()->get_ParentType(parent.Put());
    name->get_URL(url.Put());
    listed.push_back(text.ToUtf8() + "|" + type.ToUtf8() + "|" + parent.ToUtf8() + "|" +
                     url.ToUtf8());
  }
}

inline std::vector<std::string> Folders(ILTVServerConnection4* connection, const char16_t* parent) {
  ComPtr<IEnumBSTR> folders;
  EXPECT_EQ(connection->GetFolders(parent ? Bstr(parent).Get() : nullptr, folders.Put()), S_OK);
  std::vector<std::string> names;
  if (!folders) return names;
  for (;;) {
    Bstr folder;
    if (folders->Next(folder.Put()) != S_OK) break;
    names.push_back(folder.ToUtf8());
  }
  return names;
}

}  // namespace ltv::test
