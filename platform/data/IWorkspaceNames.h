// The geodatabase library's workspace names and workspace factories, as the library asks them:
// a host (or a test) that works with databases supplies objects with these interfaces and
// registers its DatabaseWorkspaceName class and its workspace factory ProgID.
#pragma once

#include "LTVClient/platform/com/ComTypes.h"
#include "LTVClient/platform/data/IPropertySet.h"

inline constexpr CLSID CLSID_DatabaseWorkspaceName = {
    0x5A350011, 0xE371, 0x11D1, {0xAA, 0x82, 0x00, 0xC0, 0x4F, 0xA3, 0x3A, 0x15}};
// The factory ProgID that the library gives every workspace name it builds.
inline constexpr const char16_t* kDatabaseWorkspaceFactoryProgId =
    u"quorDataSourcesGDB.ZrbWorkspaceFactory";
// The workspace type of a database reached through a connection string; every other type is a
// workspace with a path name.
inline constexpr LONG kRemoteDatabaseWorkspace = 2;

// The name of a workspace: where it is and which factory opens it.
inline constexpr IID IID_IDatabaseWorkspaceName = {
    0x05FC30E9, 0x3007, 0x11D4, {0x81, 0x40, 0x00, 0xC0, 0x4F, 0x68, 0x62, 0x38}};
struct IDatabaseWorkspaceName : IUnknown {
  using BaseInterface = IUnknown;
  virtual HRESULT get_PathName(BSTR* outPath) = 0;
  virtual HRESULT put_WorkspaceFactoryProgID(BSTR progId) = 0;
  // The factory object, with a reference.
  virtual HRESULT get_WorkspaceFactory(IUnknown** outFactory) = 0;
  virtual HRESULT get_Type(LONG* outType) = 0;
  // "KEY=value;..." pairs, a new BSTR.
  virtual HRESULT get_ConnectionString(BSTR* outText) = 0;
  virtual HRESULT put_ConnectionString(BSTR text) = 0;
};
template <>
constexpr const IID& IidOf<IDatabaseWorkspaceName>() {
  return IID_IDatabaseWorkspaceName;
}

// Whether two workspace names name the same workspace.
inline constexpr IID IID_IWorkspaceNameEquality = {
    0x0911470F, 0x0879, 0x4E6A, {0xB9, 0xAB, 0x6C, 0xFE, 0xBF, 0x7E, 0x00, 0xBA}};
struct IWorkspaceNameEquality : IUnknown {
  using BaseInterface = IUnknown;
  virtual HRESULT IsSameWorkspace(IDatabaseWorkspaceName* other, VARIANT_BOOL* outSame) = 0;
};
template <>
constexpr const IID& IidOf<IWorkspaceNameEquality>() {
  return IID_IWorkspaceNameEquality;
}

// A factory's conversions between a connection string and its property set. The library calls
// only these two; the slot between them belongs to the factory and is never called here.
inline constexpr IID IID_IDatabaseWorkspaceFactory = {
    0xF173FC17, 0xD63A, 0x11D1, {0xAA, 0x81, 0x00, 0xC0, 0x4F, 0xA3, 0x3A, 0x15}};
struct IDatabaseWorkspaceFactory : IUnknown {
  using BaseInterface = IUnknown;
  // A new property set, with a reference; NULL when the text describes none.
  virtual HRESULT ConnectionStringToPropertySet(BSTR text, IPropertySet** outProperties) = 0;  // 3
  virtual HRESULT ReservedDatabaseFactorySlot4() = 0;  // 4
  virtual HRESULT PropertySetToConnectionString(IPropertySet* properties, BSTR* outText) = 0;  // 5
};
template <>
constexpr const IID& IidOf<IDatabaseWorkspaceFactory>() {
  return IID_IDatabaseWorkspaceFactory;
}

// A workspace factory as created from its ProgID. The library calls only the connection-file
// reader; the slots before it belong to the factory and are never called here.
inline constexpr IID IID_IWorkspaceFactory = {
    0xD29CD15F, 0x3014, 0x11D4, {0x81, 0x41, 0x00, 0xC0, 0x4F, 0x68, 0x62, 0x38}};
struct IWorkspaceFactory : IUnknown {
  using BaseInterface = IUnknown;
  virtual HRESULT ReservedWorkspaceFactorySlot3() = 0;  // 3
  virtual HRESULT ReservedWorkspaceFactorySlot4() = 0;  // 4
  virtual HRESULT ReservedWorkspaceFactorySlot5() = 0;  // 5
  virtual HRESULT ReservedWorkspaceFactorySlot6() = 0;  // 6
  virtual HRESULT ReservedWorkspaceFactorySlot7() = 0;  // 7
  virtual HRESULT ReservedWorkspaceFactorySlot8() = 0;  // 8
  virtual HRESULT ReservedWorkspaceFactorySlot9() = 0;  // 9
  // The connection properties a connection file holds: a new property set, with a reference.
  virtual HRESULT ReadConnectionPropertiesFromFile(BSTR path,
                                                   IPropertySet** outProperties) = 0;  // 10
};
template <>
constexpr const IID& IidOf<IWorkspaceFactory>() {
  return IID_IWorkspaceFactory;
}

// Marks a factory of OLE DB connections; asked for only to learn the factory's kind.
inline constexpr IID IID_IOleDbWorkspaceFactory = {
    0x1AE253D9, 0x675E, 0x48EB, {0x95, 0x8F, 0x68, 0x55, 0x4C, 0xBF, 0x26, 0xD3}};
struct IOleDbWorkspaceFactory : IUnknown {
  using BaseInterface = IUnknown;
};
template <>
constexpr const IID& IidOf<IOleDbWorkspaceFactory>() {
  return IID_IOleDbWorkspaceFactory;
}

// Marks a factory of plug-in data sources; asked for only to learn the factory's kind.
inline constexpr IID IID_IPlugInWorkspaceFactory = {
    0x0192D931, 0xEE27, 0x45B4, {0x88, 0x81, 0xBA, 0xB1, 0x3B, 0x4B, 0xE9, 0x1E}};
struct IPlugInWorkspaceFactory : IUnknown {
  using BaseInterface = IUnknown;
};
template <>
constexpr const IID& IidOf<IPlugInWorkspaceFactory>() {
  return IID_IPlugInWorkspaceFactory;
}

// Marks an opened workspace.
inline constexpr IID IID_IWorkspaceDataset = {
    0xD4803EE1, 0x79F4, 0x11D0, {0x97, 0xFC, 0x00, 0x80, 0xC7, 0xF7, 0x94, 0x81}};
struct IWorkspaceDataset : IUnknown {
  using BaseInterface = IUnknown;
};
template <>
constexpr const IID& IidOf<IWorkspaceDataset>() {
  return IID_IWorkspaceDataset;
}

// The full name of an opened workspace: a name object that answers IDatabaseWorkspaceName.
inline constexpr IID IID_IWorkspaceFullName = {
    0x2D04C042, 0x7766, 0x11D0, {0xB7, 0x7D, 0x00, 0x80, 0x5F, 0x7C, 0xED, 0x21}};
struct IWorkspaceFullName : IUnknown {
  using BaseInterface = IUnknown;
  virtual HRESULT get_FullName(IUnknown** outName) = 0;
};
template <>
constexpr const IID& IidOf<IWorkspaceFullName>() {
  return IID_IWorkspaceFullName;
}
