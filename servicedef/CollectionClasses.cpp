// The construction values of the ten collection classes, as one table.
#include "servicedef/CollectionClasses.h"

#include <cassert>

namespace ltv {

namespace {

// Document version 5 is the first at which the collections may be persisted.
constexpr LONG kFirstDocumentVersion = 5;

// SVCExtensions passes no item name: the element type name stands in for it.
constexpr CollectionValues kCollections[] = {
    {&CLSID_MeridonPortalItemRefs, u"MeridonPortalItemRef", u"MeridonPortalItemRef",
     &CLSID_MeridonPortalItemRef, kFirstDocumentVersion},
    {&CLSID_SVCConfigurations, u"SVCConfiguration", u"SVCConfiguration", &CLSID_SVCConfiguration,
     kFirstDocumentVersion},
    {&CLSID_SVCDatabases, u"SVCDatabase", u"SVCDatabase", &CLSID_SVCDatabase,
     kFirstDocumentVersion},
    {&CLSID_SVCDatasets, u"SVCDataset", u"SVCDataset", &CLSID_SVCDataset, kFirstDocumentVersion},
    {&CLSID_SVCExtensions, u"SVCExtension", u"", &CLSID_SVCExtension, kFirstDocumentVersion},
    {&CLSID_SVCFiles, u"SVCFile", u"SVCFile", &CLSID_SVCFile, kFirstDocumentVersion},
    {&CLSID_SVCFolders, u"SVCFolder", u"SVCFolder", &CLSID_SVCFolder, kFirstDocumentVersion},
    {&CLSID_SVCInitialCacheInfos, u"SVCInitialCacheInfo", u"SVCInitialCacheInfo",
     &CLSID_SVCInitialCacheInfo, kFirstDocumentVersion},
    {&CLSID_SVCReplicas, u"SVCReplica", u"SVCReplica", &CLSID_SVCReplica, kFirstDocumentVersion},
    {&CLSID_SVCResources, u"SVCResource", u"SVCResource", &CLSID_SVCResource,
     kFirstDocumentVersion},
};

}  // namespace

std::span<const CollectionValues> CollectionTable() { return kCollections; }

const CollectionValues& FindCollectionValues(REFCLSID clsid) {
  for (const CollectionValues& row : kCollections) {
    if (*row.clsid == clsid) return row;
  }
  assert(false && "a collection class without a row in the table");
  return kCollections[0];
}

}  // namespace ltv
