// ServiceTypeDefaults: the default properties of a new service of each service type, kept as
// one table per type.
#include <iterator>
#include <span>

#include "LTVClient/connection/ILTVServerConnectionName2.h"
#include "LTVClient/model/IEnumServerDirectory.h"
#include "LTVClient/model/IServerDirectory2.h"
#include "LTVClient/servicedef/SVCEnums.h"
#include "frame/Bstr.h"
#include "frame/ComPtr.h"
#include "frame/Result.h"
#include "frame/Variant.h"
#include "platform/core/ServiceConstants.h"
#include "platform/data/IGeocodingLocator.h"
#include "platform/http/ServiceUtilities.h"
#include "servicedef/ConfigurationHelper.h"
#include "servicedef/DefaultTables.h"

namespace ltv {

namespace SC = platform::ServiceConstants;

namespace {

// Where the value of one default comes from.
enum class Source {
  Text,               // the row's text
  MaxRecordCount,     // c_maxRecordCountDefault
  OutputBlockImages,  // the output block with image return types (no name of its own)
  OutputBlock,        // the output block without them
  OutputPath,         // the output directory's physical path
  OutputVirtualPath,  // its virtual path
  CachePath,          // the cache directory's physical path
  JobsPath,           // the jobs directory's physical path
  JobsVirtualPath,    // its virtual path
  FilePath,           // the caller's "FilePath" value, moved here
  ShortZero,          // the 16-bit integer 0
  ConnectionString,   // the connection name's connection string, without credentials
};

// For which server types a row is written.
enum class When { Always, NotPortal, FullServer };

// One property to write: the source decides how its value is obtained, the condition whether the
// row applies at all. Rows that omit the last two fields get an empty text and are written for
// every server type.
struct ServiceDefault {
  // NULL in the output block rows, because WriteOutputBlock writes several properties under names
  // of its own.
  const char16_t* name;
  Source source;
  // Read only for Source::Text. A row with another source still has to spell it out to reach the
  // condition after it, as the cache directory row of kMapServer does.
  const char16_t* text = u"";
  When when = When::Always;
};

// Ties a service type to its rows. The span refers to a constexpr array at namespace scope, so
// nothing is copied or owned.
struct ServiceTypeTable {
  LONG serviceType;
  std::span<const ServiceDefault> rows;
};

// The only table with conditions. A full server gets all 18 rows, a lightweight online server the
// 8 unconditional ones, and any other server type 15, which leaves out the three FullServer rows.
constexpr ServiceDefault kMapServer[] = {
    {nullptr, Source::OutputBlockImages},
    {SC::c_maxRecordCount, Source::MaxRecordCount},
    {SC::c_exportTilesAllowed, Source::Text, u"false"},
    {SC::c_maxExportTilesCount, Source::Text, u"100000"},
    {SC::c_cacheDir, Source::CachePath, u"", When::NotPortal},
    {SC::c_useLocalCacheDir, Source::Text, u"true", When::NotPortal},
    {SC::c_maxImageHeight, Source::Text, u"4096", When::NotPortal},
    {SC::c_maxBufferCount, Source::Text, u"100", When::NotPortal},
    {SC::c_maxImageWidth, Source::Text, u"4096", When::NotPortal},
    {SC::c_enableDynamicLayers, Source::Text, u"true", When::NotPortal},
    {SC::c_dynamicDataWorkspaces, Source::Text, u"", When::NotPortal},
    {SC::c_disableIdentifyRelates, Source::Text, u"false", When::FullServer},
    {SC::c_schemaLockingEnabled, Source::Text, u"true", When::FullServer},
    {SC::c_maxDomainCodeCount, Source::Text, u"25000", When::FullServer},
    {SC::c_isCached, Source::Text, u"false"},
    {SC::c_cacheOnDemand, Source::Text, u"false"},
    {SC::c_ignoreCache, Source::Text, u"false"},
    {SC::c_clientCachingAllowed, Source::Text, u"true"},
};

constexpr ServiceDefault kGlobeServer[] = {
    {nullptr, Source::OutputBlock},
    {SC::c_cacheDir, Source::CachePath},
    {SC::c_clientCachingAllowed, Source::Text, u"true"},
    {SC::c_maxRecordCount, Source::MaxRecordCount},
    {SC::c_maxBufferCount, Source::Text, u"100"},
};

constexpr ServiceDefault kSceneServer[] = {
    {nullptr, Source::OutputBlock},
    {SC::c_cacheDir, Source::CachePath},
    {SC::c_clientCachingAllowed, Source::Text, u"true"},
    {SC::c_maxBufferCount, Source::Text, u"100"},
    {SC::c_maxRecordCount, Source::MaxRecordCount},
};

// The geocoding service's first four; the locator's own values follow in code.
constexpr ServiceDefault kGeocodeServer[] = {
    {u"SuggestedBatchSize", Source::Text, u"1000"},
    {u"MaxBatchSize", Source::Text, u"1000"},
    {u"MaxResultSize", Source::Text, u"500"},
};

// The caller's "FilePath" value ends up here as "toolbox". No other table has jobs rows, so the
// jobs directory is looked up for this service type alone.
constexpr ServiceDefault kGPServer[] = {
    {u"toolbox", Source::FilePath},
    {u"resultMapServer", Source::Text, u"false"},
    {u"maximumRecords", Source::Text, u"1000"},
    {u"maxDomainCodeCount", Source::Text, u"1000"},
    {u"jobsDirectory", Source::JobsPath},
    {u"jobsVirtualDirectory", Source::JobsVirtualPath},
    {u"executionType", Source::Text, u"Asynchronous"},
    {u"outputDir", Source::OutputPath},
    {u"virtualOutputDir", Source::OutputVirtualPath},
    {u"showMessages", Source::Text, u"none"},
};

constexpr ServiceDefault kGeoDataServer[] = {
    {nullptr, Source::OutputBlock},
    {SC::c_maxRecordCount, Source::MaxRecordCount},
};

// Rows are laid out two to a line and written left to right. "manualTransactions" gets a 16-bit
// integer where the other rows here get strings.
constexpr ServiceDefault kTaskDeskService[] = {
    {SC::c_outputDir, Source::OutputPath},      {SC::c_virtualOutputDir, Source::OutputVirtualPath},
    {u"manualTransactions", Source::ShortZero}, {u"connectionString", Source::ConnectionString},
    {u"repositoryName", Source::Text, u""},     {u"description", Source::Text, u""},
};

constexpr ServiceDefault kImageServer[] = {
    {u"Path", Source::FilePath},
    {u"Description", Source::Text, u""},
    {nullptr, Source::OutputBlockImages},
    {SC::c_cacheDir, Source::CachePath},
    {SC::c_useLocalCacheDir, Source::Text, u"true"},
    {SC::c_isCached, Source::Text, u"false"},
    {SC::c_cacheOnDemand, Source::Text, u"false"},
    {SC::c_ignoreCache, Source::Text, u"false"},
    {SC::c_clientCachingAllowed, Source::Text, u"true"},
    {SC::c_exportTilesAllowed, Source::Text, u"false"},
    {SC::c_maxExportTilesCount, Source::Text, u"100000"},
};

constexpr ServiceDefault kFeatureServer[] = {
    {SC::c_maxRecordCount, Source::MaxRecordCount},
    {SC::c_fs_allowGeometryUpdates, Source::Text, u"true"},
};

// Compared in this order; the geocoding service's locator rows come from code.
constexpr ServiceTypeTable kServiceTypeTables[] = {
    {quorSVCServiceType_MapServer, kMapServer},
    {quorSVCServiceType_GlobeServer, kGlobeServer},
    {quorSVCServiceType_SceneServer, kSceneServer},
    {quorSVCServiceType_GeocodeServer, kGeocodeServer},
    {quorSVCServiceType_GPServer, kGPServer},
    {quorSVCServiceType_GeoDataServer, kGeoDataServer},
    {quorSVCServiceType_TaskDeskService, kTaskDeskService},
    {quorSVCServiceType_ImageServer, kImageServer},
    {quorSVCServiceType_FeatureServer, kFeatureServer},
};

// The two paths of a server directory; both empty when the site has none of the type.
struct DirectoryPaths {
  // Starts as an empty string and not as NULL, so that a row can pass the path on without a check
  // when no directory was found.
  Bstr physical{u""};
  Bstr virtualPath{u""};
};

// What the rows of one call are filled from.
struct DefaultsContext {
  LONG serverType;
  // Whether a site was given at all; it decides between "MIME" and "URL" when there is no output
  // directory.
  bool hasAdmin;
  DirectoryPaths output;
  DirectoryPaths cache;
  DirectoryPaths jobs;
  Variant filePath;
  // Borrowed from the caller for the length of one call; no reference is taken.
  ILTVServerConnectionName* connectionName;
};

}  // namespace

// The first directory of `directories` whose type is `type`, with a reference; NULL when none.
static ComPtr<IServerDirectory> FindServerDirectory(LONG type, IEnumServerDirectory* directories) {
  if (!directories) return {};
  // The same enumerator is searched once for each directory type, so each search has to start from
  // the front. Without the reset, the cache search would begin where the output search stopped.
  directories->Reset();
  for (;;) {
    ComPtr<IServerDirectory> directory;
    // Anything but S_OK ends the search, so the end of the list and a failed call both give NULL.
    if (directories->Next(directory.Put()) != S_OK) return {};
    const ComPtr<IServerDirectory2> typed = TryAs<IServerDirectory2>(directory.Get());
    if (!typed) continue;
    // Preset to a value that differs from the searched types 0, 1 and 2, so a directory whose type
    // cannot be read does not match by accident.
    LONG directoryType = -1;
    typed->get_DirectoryType(&directoryType);
    if (directoryType == type) return directory;
  }
}

static DirectoryPaths PathsOf(LONG type, IEnumServerDirectory* directories) {
  DirectoryPaths paths;
  const ComPtr<IServerDirectory> directory = FindServerDirectory(type, directories);
  if (!directory) return paths;
  Bstr physical;
  Bstr virtualPath;
  directory->get_PhysicalPath(physical.Put());
  directory->get_VirtualPath(virtualPath.Put());
  // Only a real string replaces the empty default. A getter that yields NULL therefore still
  // leaves a usable path in the result.
  if (physical.Get()) paths.physical = std::move(physical);
  if (virtualPath.Get()) paths.virtualPath = std::move(virtualPath);
  return paths;
}

static void SetText(IPropertySet* properties, const char16_t* name, const OLECHAR* text) {
  properties->SetProperty(InlineBstr(name).Get(), Variant::FromString(text));
}

// The output block: the output directory's two paths and, in the form with image return
// types, how images are returned ("URL" unless a site without output directory is asked).
static void WriteOutputBlock(IPropertySet* properties, const DefaultsContext& context,
                             bool imageReturnTypes) {
  // The physical path alone decides whether there is an output directory. For a map service on a
  // site without one, only the image return types are written, as "MIME"; the form without them
  // then writes nothing.
  if (!context.output.physical.Empty()) {
    SetText(properties, SC::c_outputDir, context.output.physical.Get());
    SetText(properties, SC::c_virtualOutputDir, context.output.virtualPath.Get());
    if (imageReturnTypes) SetText(properties, SC::c_supportedImageReturnTypes, u"URL");
  } else if (imageReturnTypes) {
    SetText(properties, SC::c_supportedImageReturnTypes, context.hasAdmin ? u"MIME" : u"URL");
  }
}

// Works from an empty string when the name does not offer ILTVServerConnectionName2. Credentials
// are stripped here because the result is stored as an ordinary property of the service.
static Bstr ConnectionStringOf(ILTVServerConnectionName* connectionName) {
  const ComPtr<ILTVServerConnectionName2> name = TryAs<ILTVServerConnectionName2>(connectionName);
  Bstr text;
  if (name) name->get_ConnectionString(text.Put());
  return Bstr(platform::ServiceUtilities::RemoveConnectionStringCredentials(text.View()));
}

// A lightweight online server fails both conditions: NotPortal excludes it by name, and it is not
// the full server. Always takes the default branch.
static bool RowApplies(When when, LONG serverType) {
  switch (when) {
    case When::NotPortal:
      return serverType != quorSVCServerType_LightweightOnline;
    case When::FullServer:
      return serverType == quorSVCServerType_FullServer;
    default:
      return true;
  }
}

// Writes the rows in table order and skips those whose condition fails. Values come from the row
// or the context, so the caller must have filled in the paths and the file path that the table
// refers to before this runs.
static void WriteRows(IPropertySet* properties, std::span<const ServiceDefault> rows,
                      const DefaultsContext& context) {
  for (const ServiceDefault& row : rows) {
    if (!RowApplies(row.when, context.serverType)) continue;
    const InlineBstr name(row.name);
    switch (row.source) {
      case Source::Text:
        SetText(properties, row.name, row.text);
        break;
      case Source::MaxRecordCount:
        SetText(properties, row.name, SC::c_maxRecordCountDefault);
        break;
      case Source::OutputBlockImages:
      case Source::OutputBlock:
        WriteOutputBlock(properties, context, row.source == Source::OutputBlockImages);
        break;
      case Source::OutputPath:
        SetText(properties, row.name, context.output.physical.Get());
        break;
      case Source::OutputVirtualPath:
        SetText(properties, row.name, context.output.virtualPath.Get());
        break;
      case Source::CachePath:
        SetText(properties, row.name, context.cache.physical.Get());
        break;
      case Source::JobsPath:
        SetText(properties, row.name, context.jobs.physical.Get());
        break;
      case Source::JobsVirtualPath:
        SetText(properties, row.name, context.jobs.virtualPath.Get());
        break;
      case Source::FilePath:
        // Passed on as the Variant it was read into, so the caller's value keeps its type; SetText
        // would turn it into a string.
        properties->SetProperty(name.Get(), context.filePath);
        break;
      case Source::ShortZero: {
        Variant zero;
        zero.vt = VT_I2;
        zero.iVal = 0;
        properties->SetProperty(name.Get(), zero);
        break;
      }
      case Source::ConnectionString:
        // The temporary Bstr lives until the end of the full statement, so the pointer taken from
        // it stays valid while SetText runs.
        SetText(properties, row.name, ConnectionStringOf(context.connectionName).Get());
        break;
    }
  }
}

// The locator's name, then (after the table's rows) where its workspace is. S_FALSE: stop
// without the portal's cache flag.
static HRESULT WriteLocatorDefaults(IPropertySet* properties, IUnknown* locatorObject,
                                    std::span<const ServiceDefault> rows,
                                    const DefaultsContext& context) {
  const ComPtr<ILocator> locator = TryAs<ILocator>(locatorObject);
  // Checked before the first write, so an object that is no locator leaves the properties as they
  // were.
  RETURN_HR_IF(E_INVALIDARG, !locator);
  Bstr name;
  locator->get_Name(name.Put());
  SetText(properties, u"Locator", name.Get());
  WriteRows(properties, rows, context);
  ComPtr<ILocatorWorkspace> workspace;
  locator->get_LocatorWorkspace(workspace.Put());
  // The locator's name and the table's rows are already in the set at this point, and they stay
  // there when this fails.
  RETURN_HR_IF(E_FAIL, !workspace);
  LONG kind = 0;
  workspace->get_WorkspaceKind(&kind);
  // These two kinds are located by a path, the database kind by a connection string. For any other
  // kind no location is written and the result is still S_OK.
  if (kind == kLocatorWorkspaceFileSystem || kind == kLocatorWorkspaceLocalDatabase) {
    Bstr path;
    workspace->get_Path(path.Put());
    SetText(properties, u"LocatorWorkspacePath", path.Get());
  } else if (kind == kLocatorWorkspaceDatabase) {
    ComPtr<IUnknown> database;
    workspace->get_DatabaseWorkspace(database.Put());
    // The caller turns this into S_OK but returns at once, so the final "IsCached" step is
    // skipped.
    if (!database) return S_FALSE;
    if (const auto connection = TryAs<IDatabaseWorkspaceName>(database.Get())) {
      Bstr text;
      connection->get_ConnectionString(text.Put());
      // A definition is sent to a site: the locator's database password stays here.
      SetText(
          properties, u"LocatorWorkspaceConnectionString",
          Bstr(platform::ServiceUtilities::RemoveConnectionStringCredentials(text.View())).Get());
    }
  }
  return S_OK;
}

// Collects the site's directories into a context, finds the table of the service type and writes
// its rows into `properties`. Geocoding services go through WriteLocatorDefaults instead, which
// writes the table's rows itself, between the locator's name and its workspace.
HRESULT ConfigurationHelper::SetDefaultServiceProperties(LONG serverType, LONG serviceType,
                                                         IServerObjectAdmin* admin,
                                                         IUnknown* locator,
                                                         ILTVServerConnectionName* connectionName,
                                                         IPropertySet* properties) try {
  RETURN_HR_IF(E_FAIL, serviceType == quorSVCServiceType_None || !properties);
  ComPtr<IEnumServerDirectory> directories;
  // Without an admin object the enumerator stays NULL, so the directory lookups find nothing and
  // the paths stay empty. With one, a failed query ends the call before anything is written.
  if (admin) RETURN_IF_FAILED(admin->GetServerDirectories(directories.Put()));

  DefaultsContext context{serverType, admin != nullptr, {}, {}, {}, {}, connectionName};
  context.output = PathsOf(0, directories.Get());
  context.cache = PathsOf(1, directories.Get());

  // A service type that has no table matches no entry and goes on to the "IsCached" step; that is
  // not an error.
  for (const ServiceTypeTable& table : kServiceTypeTables) {
    if (table.serviceType != serviceType) continue;
    if (serviceType == quorSVCServiceType_GeocodeServer) {
      const HRESULT locatorResult = WriteLocatorDefaults(properties, locator, table.rows, context);
      if (locatorResult != S_OK) return FAILED(locatorResult) ? locatorResult : S_OK;
      break;
    }
    // Must precede WriteRows, which reads the jobs paths from the context. Other service types
    // have no row that uses them.
    if (serviceType == quorSVCServiceType_GPServer) context.jobs = PathsOf(2, directories.Get());
    if (serviceType == quorSVCServiceType_GPServer ||
        serviceType == quorSVCServiceType_ImageServer) {
      // The value is taken out and the property removed before the rows are written, so it
      // survives only under its new name: "toolbox" for a geoprocessing service, "Path" for an
      // image service.
      properties->GetProperty(InlineBstr(u"FilePath").Get(), context.filePath.Put());
      properties->RemoveProperty(InlineBstr(u"FilePath").Get());
    }
    WriteRows(properties, table.rows, context);
    break;
  }
  // Comes after the tables and does not depend on them, so a lightweight online server gets this
  // flag even for a service type without a table.
  if (serverType == quorSVCServerType_LightweightOnline) SetText(properties, u"IsCached", u"true");
  return S_OK;
} catch (...) {
  return HresultFromCaughtException();
}

}  // namespace ltv
