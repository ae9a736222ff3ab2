// The library's XML type resolvers: each read's column of the table, one shared resolver per read.
#include <gtest/gtest.h>

#include <thread>
#include <vector>

#include "LTVClient/Clsids.h"
#include "platform/data/IPropertySet.h"
#include "platform/data/IStringList.h"
#include "frame/Bstr.h"
#include "frame/ComPtr.h"
#include "frame/XmlTypeTable.h"

namespace ltv {
namespace {

using Create = HRESULT (*)(IXmlTypeResolver**);

// The class `resolver` names for `typeName`; CLSID_NULL when it refuses the name.
CLSID Resolved(IXmlTypeResolver* resolver, const char16_t* typeName) {
  CLSID clsid = CLSID_NULL;
  const HRESULT hr = resolver->ResolveType(nullptr, Bstr(typeName).Get(), &clsid);
  if (hr != S_OK) {
    EXPECT_EQ(hr, REGDB_E_CLASSNOTREG);
    EXPECT_EQ(clsid, CLSID_NULL);
  }
  return clsid;
}

TEST(XmlTypeTable, EachReadCreatesOnlyItsOwnColumn) {
  const struct {
    const char* name;
    Create create;
    const char16_t* typeName;
    CLSID expected;
  } kCases[] = {
      {"catalog: description", &CreateLibraryXmlTypes, u"ServiceDescription",
       CLSID_ServiceDescription},
      {"catalog: string list", &CreateLibraryXmlTypes, u"ArrayOfString", CLSID_StringList},
      {"catalog refuses the model", &CreateLibraryXmlTypes, u"SVCManifest", CLSID_NULL},
      {"catalog refuses a property set", &CreateLibraryXmlTypes, u"PropertySet", CLSID_NULL},
      {"names are exact", &CreateLibraryXmlTypes, u"servicedescription", CLSID_NULL},
      {"definition: manifest", &CreateServiceDefinitionTypeResolver, u"SVCManifest",
       CLSID_SVCManifest},
      {"definition: property set", &CreateServiceDefinitionTypeResolver, u"PropertySet",
       CLSID_PropertySet},
      {"definition refuses the catalog", &CreateServiceDefinitionTypeResolver,
       u"ServiceDescription", CLSID_NULL},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.name);
    ComPtr<IXmlTypeResolver> resolver;
    ASSERT_EQ(c.create(resolver.Put()), S_OK);
    ASSERT_TRUE(resolver);
    EXPECT_EQ(Resolved(resolver.Get(), c.typeName), c.expected);
  }
  EXPECT_EQ(CreateLibraryXmlTypes(nullptr), E_POINTER);
  EXPECT_EQ(CreateServiceDefinitionTypeResolver(nullptr), E_POINTER);
}

// Every caller, on any thread, gets the one resolver of its read with a reference of its own:
// letting go of it leaves the shared resolver working for the next caller.
TEST(XmlTypeTable, ResolversAreSharedAcrossCallsAndThreads) {
  for (const Create create : {&CreateLibraryXmlTypes, &CreateServiceDefinitionTypeResolver}) {
    ComPtr<IXmlTypeResolver> first;
    ASSERT_EQ(create(first.Put()), S_OK);
    constexpr int kThreads = 8;
    std::vector<IXmlTypeResolver*> seen(kThreads, nullptr);
    std::vector<std::thread> threads;
    for (int i = 0; i < kThreads; ++i) {
      threads.emplace_back([create, &seen, i] {
        for (int round = 0; round < 200; ++round) {
          ComPtr<IXmlTypeResolver> resolver;
          if (FAILED(create(resolver.Put()))) return;
          seen[static_cast<std::size_t>(i)] = resolver.Get();
        }
      });
    }
    for (std::thread& thread : threads) thread.join();
    for (IXmlTypeResolver* resolver : seen) EXPECT_EQ(resolver, first.Get());
    first = nullptr;
    ComPtr<IXmlTypeResolver> again;
    ASSERT_EQ(create(again.Put()), S_OK);
    EXPECT_EQ(Resolved(again.Get(), u"ArrayOfString"),
              create == &CreateLibraryXmlTypes ? CLSID_StringList : CLSID_NULL);
  }
}

}  // namespace
}  // namespace ltv
