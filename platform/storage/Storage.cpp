// Structured storage over libgsf's OLE2 compound-file reader and writer.
#include "platform/storage/Storage.h"

#include <gsf/gsf-infile-msole.h>
#include <gsf/gsf-infile.h>
#include <gsf/gsf-input-stdio.h>
#include <gsf/gsf-outfile-msole.h>
#include <gsf/gsf-outfile.h>
#include <gsf/gsf-output-stdio.h>
#include <gsf/gsf-utils.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "platform/com/ComApi.h"
#include "platform/com/ComponentObject.h"
#include "platform/core/DiagnosticLog.h"
#include "platform/core/RegularFile.h"
#include "platform/core/String.h"

namespace ltv::platform {

// Opens existing compound files for reading and builds new ones for writing, by wrapping libgsf
// objects in the COM interfaces IStorage and IStream. StgOpenStorage turns a path into a
// ReadStorage, whose OpenStream hands out InputStream objects; StgCreateDocfile makes a
// WriteStorage, whose CreateStream hands out OutputStream objects. A stream holds a counted
// reference to its storage, so the libgsf objects beneath outlast it. A written file is complete
// once its streams, directory and sink have been closed in that order, on Commit or when the last
// reference goes. Both entry points run InitGsf before their first libgsf call.
static constexpr std::size_t kMaxElementName = 31;
// The access part of an open mode is its low two bits; share and creation flags lie above them.
// STGM_CREATE | STGM_SHARE_EXCLUSIVE | 1 is 0x1011 and masks to 1.
static constexpr DWORD kAccessMask = 0x3;

// Null until InitGsf has stored the handler it replaced; RouteGsfLog falls back to GLib's default
// handler in that case.
static GLogFunc s_previousLogHandler = nullptr;

// libgsf reports a damaged file through GLib's log ("CRITICAL" assertions among them): its
// domains go to the diagnostic log, every other domain to the handler that was there before.
static void RouteGsfLog(const gchar* domain, GLogLevelFlags level, const gchar* message,
                        gpointer data) {
  // A prefix match, so a domain such as "libgsf:msole" is caught as well as plain "libgsf". A
  // message without a domain goes on to the earlier handler.
  if (domain && std::strncmp(domain, "libgsf", 6) == 0) {
    LogDiagnostic("libgsf", message ? message : "");
    return;
  }
  if (s_previousLogHandler) {
    s_previousLogHandler(domain, level, message, data);
  } else {
    g_log_default_handler(domain, level, message, data);
  }
}

// Must run its body once for the process: a second g_log_set_default_handler would return
// RouteGsfLog itself as the previous handler, and the next foreign message would recurse without
// end. The handler goes in before gsf_init so that messages from the initialisation are routed
// too.
static void InitGsf() {
  static std::once_flag s_once;
  std::call_once(s_once, [] {
    s_previousLogHandler = g_log_set_default_handler(&RouteGsfLog, nullptr);
    gsf_init();
  });
}

// The UTF-8 form of an element name; empty for a name the format cannot hold.
static std::string ElementName(const OLECHAR* name) {
  // Counted in UTF-16 units before the conversion, so a character outside the basic plane uses two
  // of the 31. A name of 31 units passes, one of 32 gives the empty result that callers turn into
  // STG_E_INVALIDNAME.
  const std::size_t length = WideLength(name);
  if (length == 0 || length > kMaxElementName) return std::string();
  for (std::size_t i = 0; i < length; ++i) {
    if (name[i] == u'/' || name[i] == u'\\' || name[i] == u':' || name[i] == u'!') {
      return std::string();
    }
  }
  return Utf16ToUtf8(std::u16string_view(name, length));
}

// Shared by the Stat methods of streams and storages. The name is a fresh CoTaskMemAlloc copy that
// the caller must free with CoTaskMemFree.
static HRESULT FillStat(STATSTG* outStat, DWORD flags, DWORD type, ULONGLONG size, DWORD mode,
                 const std::u16string& name) {
  if (!outStat) return STG_E_INVALIDPOINTER;
  // Zeroing first leaves pwcsName null when no name is wanted or its allocation fails, so a caller
  // may free it in either case.
  std::memset(outStat, 0, sizeof(*outStat));
  outStat->type = type;
  outStat->cbSize.QuadPart = size;
  outStat->grfMode = mode;
  if (flags != STATFLAG_NONAME) {
    // Room for the terminator is included: a name of 4 units takes (4 + 1) * 2 = 10 bytes.
    const std::size_t bytes = (name.size() + 1) * sizeof(OLECHAR);
    auto* copy = static_cast<OLECHAR*>(CoTaskMemAlloc(bytes));
    if (!copy) return STG_E_INSUFFICIENTMEMORY;
    std::memcpy(copy, name.c_str(), bytes);
    outStat->pwcsName = copy;
  }
  return S_OK;
}

// For an unknown origin the returned G_SEEK_SET is a mere filler; callers must test outValid
// before they use the result.
static GSeekType SeekOrigin(DWORD origin, bool& outValid) {
  outValid = true;
  switch (origin) {
    case STREAM_SEEK_SET:
      return G_SEEK_SET;
    case STREAM_SEEK_CUR:
      return G_SEEK_CUR;
    case STREAM_SEEK_END:
      return G_SEEK_END;
    default:
      outValid = false;
      return G_SEEK_SET;
  }
}

namespace {

// Takes void* so that one deleter serves the input, output, infile and outfile types, which are
// all GObjects.
struct GObjectUnref {
  void operator()(void* object) const { g_object_unref(object); }
};
template <class T>
using GsfHandle = std::unique_ptr<T, GObjectUnref>;

// What every stream of this file answers the same way: the unsupported IStream operations.
template <class Derived>
class StorageStream : public ComponentObject<Derived, IStream> {
 public:
  HRESULT SetSize(ULARGE_INTEGER) override { return STG_E_INVALIDFUNCTION; }
  HRESULT CopyTo(IStream*, ULARGE_INTEGER, ULARGE_INTEGER*, ULARGE_INTEGER*) override {
    return STG_E_INVALIDFUNCTION;
  }
  // Streams work in direct mode and have nothing pending of their own to commit or undo. Finishing
  // the file is the business of the storage's Commit.
  HRESULT Commit(DWORD) override { return S_OK; }
  HRESULT Revert() override { return S_OK; }
  HRESULT LockRegion(ULARGE_INTEGER, ULARGE_INTEGER, DWORD) override {
    return STG_E_INVALIDFUNCTION;
  }
  HRESULT UnlockRegion(ULARGE_INTEGER, ULARGE_INTEGER, DWORD) override {
    return STG_E_INVALIDFUNCTION;
  }
  HRESULT Clone(IStream** outCopy) override {
    if (outCopy) *outCopy = nullptr;
    return STG_E_INVALIDFUNCTION;
  }
};

// A stream of a file being read.
class InputStream final : public StorageStream<InputStream> {
 public:
  // Takes over the caller's reference to the input and adds one to the storage, which the
  // destructor gives back.
  InputStream(IStorage* owner, GsfHandle<GsfInput> input, std::u16string name)
      : m_owner(owner), m_input(std::move(input)), m_name(std::move(name)) {
    m_owner->AddRef();
  }
  ~InputStream() override {
    // The child input goes before the storage reference, because that Release may be the last and
    // destroy the infile the child came from.
    m_input.reset();
    m_owner->Release();
  }

  HRESULT Read(void* buffer, ULONG byteCount, ULONG* outRead) override {
    if (outRead) *outRead = 0;
    if (!buffer && byteCount) return STG_E_INVALIDPOINTER;
    const gsf_off_t remaining = gsf_input_remaining(m_input.get());
    // Cuts the request to what is left: with 10 bytes remaining and 64 asked for, count is 10. The
    // comparison is made in the wide signed type, so a remainder too large for ULONG is not
    // truncated.
    const ULONG count =
        remaining < static_cast<gsf_off_t>(byteCount) ? static_cast<ULONG>(remaining) : byteCount;
    // At the end of the stream the answer is S_OK with zero bytes read, so callers must look at
    // outRead to notice the end. A null buffer, allowed for a zero request, also stops here;
    // passed on to gsf_input_read it would ask for libgsf's own buffer.
    if (count == 0) return S_OK;
    if (!gsf_input_read(m_input.get(), count, static_cast<guint8*>(buffer))) {
      return STG_E_READFAULT;
    }
    if (outRead) *outRead = count;
    return S_OK;
  }
  HRESULT Write(const void*, ULONG, ULONG* outWritten) override {
    if (outWritten) *outWritten = 0;
    return STG_E_ACCESSDENIED;
  }
  HRESULT Seek(LARGE_INTEGER move, DWORD origin, ULARGE_INTEGER* outPosition) override {
    bool valid = false;
    const GSeekType whence = SeekOrigin(origin, valid);
    if (!valid) return STG_E_INVALIDFUNCTION;
    // gsf_input_seek answers TRUE on failure.
    if (gsf_input_seek(m_input.get(), move.QuadPart, whence)) return STG_E_INVALIDFUNCTION;
    if (outPosition) outPosition->QuadPart = static_cast<ULONGLONG>(gsf_input_tell(m_input.get()));
    return S_OK;
  }
  HRESULT Stat(STATSTG* outStat, DWORD flags) override {
    return FillStat(outStat, flags, STGTY_STREAM,
                    static_cast<ULONGLONG>(gsf_input_size(m_input.get())), STGM_READ, m_name);
  }

 private:
  IStorage* m_owner;
  GsfHandle<GsfInput> m_input;
  std::u16string m_name;
};

// A stream of a file being written.
class OutputStream final : public StorageStream<OutputStream> {
 public:
  // Borrows the output, which stays in the storage's m_children; the reference added to the
  // storage is what keeps that pointer valid.
  OutputStream(IStorage* owner, GsfOutput* output, std::u16string name)
      : m_owner(owner), m_output(output), m_name(std::move(name)) {
    m_owner->AddRef();
  }
  ~OutputStream() override { m_owner->Release(); }

  HRESULT Read(void*, ULONG, ULONG* outRead) override {
    if (outRead) *outRead = 0;
    return STG_E_ACCESSDENIED;
  }
  HRESULT Write(const void* data, ULONG byteCount, ULONG* outWritten) override {
    if (outWritten) *outWritten = 0;
    if (!data && byteCount) return STG_E_INVALIDPOINTER;
    // The storage's Commit closes the outputs while streams may still be held, so a late write is
    // answered here and does not reach a closed output.
    if (gsf_output_is_closed(m_output)) return STG_E_REVERTED;
    // A zero-length write skips libgsf and succeeds, even with a null data pointer.
    if (byteCount && !gsf_output_write(m_output, byteCount, static_cast<const guint8*>(data))) {
      return STG_E_WRITEFAULT;
    }
    if (outWritten) *outWritten = byteCount;
    return S_OK;
  }
  HRESULT Seek(LARGE_INTEGER move, DWORD origin, ULARGE_INTEGER* outPosition) override {
    bool valid = false;
    const GSeekType whence = SeekOrigin(origin, valid);
    if (!valid) return STG_E_INVALIDFUNCTION;
    if (gsf_output_is_closed(m_output)) return STG_E_REVERTED;
    if (!gsf_output_seek(m_output, move.QuadPart, whence)) return STG_E_INVALIDFUNCTION;
    if (outPosition) outPosition->QuadPart = static_cast<ULONGLONG>(gsf_output_tell(m_output));
    return S_OK;
  }
  HRESULT Stat(STATSTG* outStat, DWORD flags) override {
    return FillStat(outStat, flags, STGTY_STREAM,
                    static_cast<ULONGLONG>(gsf_output_size(m_output)), STGM_WRITE, m_name);
  }

 private:
  IStorage* m_owner;
  GsfOutput* m_output;  // owned by the storage
  std::u16string m_name;
};

// The operations no storage of this layer offers.
template <class Derived>
class StorageBase : public ComponentObject<Derived, IStorage> {
 public:
  // The refused calls that have an output pointer set it to null first, so a caller that ignores
  // the error finds no stale pointer there.
  HRESULT CreateStorage(const OLECHAR*, DWORD, DWORD, DWORD, IStorage** outStorage) override {
    if (outStorage) *outStorage = nullptr;
    return STG_E_INVALIDFUNCTION;
  }
  HRESULT OpenStorage(const OLECHAR*, IStorage*, DWORD, SNB, DWORD,
                      IStorage** outStorage) override {
    if (outStorage) *outStorage = nullptr;
    return STG_E_INVALIDFUNCTION;
  }
  HRESULT CopyTo(DWORD, const IID*, SNB, IStorage*) override { return STG_E_INVALIDFUNCTION; }
  HRESULT MoveElementTo(const OLECHAR*, IStorage*, const OLECHAR*, DWORD) override {
    return STG_E_INVALIDFUNCTION;
  }
  HRESULT Revert() override { return S_OK; }
  HRESULT EnumElements(DWORD, void*, DWORD, IEnumSTATSTG** outElements) override {
    if (outElements) *outElements = nullptr;
    return STG_E_INVALIDFUNCTION;
  }
  HRESULT DestroyElement(const OLECHAR*) override { return STG_E_INVALIDFUNCTION; }
  HRESULT RenameElement(const OLECHAR*, const OLECHAR*) override { return STG_E_INVALIDFUNCTION; }
  HRESULT SetElementTimes(const OLECHAR*, const FILETIME*, const FILETIME*,
                          const FILETIME*) override {
    return STG_E_INVALIDFUNCTION;
  }
  HRESULT SetClass(REFCLSID) override { return STG_E_INVALIDFUNCTION; }
  HRESULT SetStateBits(DWORD, DWORD) override { return STG_E_INVALIDFUNCTION; }
};

// The storage of a file opened for reading. It holds the infile from which OpenStream fetches
// children by name; m_name is the path given to StgOpenStorage and is reported by Stat.
class ReadStorage final : public StorageBase<ReadStorage> {
 public:
  ReadStorage(GsfHandle<GsfInfile> file, std::u16string name)
      : m_file(std::move(file)), m_name(std::move(name)) {}

  HRESULT CreateStream(const OLECHAR*, DWORD, DWORD, DWORD, IStream** outStream) override {
    if (outStream) *outStream = nullptr;
    return STG_E_ACCESSDENIED;
  }
  HRESULT OpenStream(const OLECHAR* name, void*, DWORD mode, DWORD,
                     IStream** outStream) override try {
    if (!outStream) return STG_E_INVALIDPOINTER;
    *outStream = nullptr;
    // Share flags in the mode are masked off and ignored; asking for write access is refused.
    if ((mode & kAccessMask) != STGM_READ) return STG_E_ACCESSDENIED;
    const std::string element = ElementName(name);
    if (element.empty()) return STG_E_INVALIDNAME;
    GsfHandle<GsfInput> child(gsf_infile_child_by_name(m_file.get(), element.c_str()));
    if (!child) return STG_E_FILENOTFOUND;
    // A storage inside the file has children; only streams open here.
    if (GSF_IS_INFILE(child.get()) && gsf_infile_num_children(GSF_INFILE(child.get())) >= 0) {
      // The child's type alone does not tell, since libgsf's compound-file streams are infiles
      // too. The child count does: a stream gives -1, while a storage gives 0 or more, so even an
      // empty storage is refused.
      return STG_E_FILENOTFOUND;
    }
    *outStream = new InputStream(this, std::move(child), name);
    return S_OK;
  } catch (...) {
    // Exceptions must not cross the COM boundary. Whatever was thrown, usually by an allocation,
    // becomes this code, and the child handle releases its input during unwinding.
    return STG_E_INSUFFICIENTMEMORY;
  }
  HRESULT Commit(DWORD) override { return S_OK; }
  HRESULT Stat(STATSTG* outStat, DWORD flags) override {
    return FillStat(outStat, flags, STGTY_STORAGE, 0, STGM_READ, m_name);
  }

 private:
  GsfHandle<GsfInfile> m_file;
  std::u16string m_name;
};

// The storage of a file being created. It owns the libgsf outputs of its streams until it is
// destroyed itself, and Finish moves it once from writing to finished, after which CreateStream
// answers STG_E_REVERTED.
class WriteStorage final : public StorageBase<WriteStorage> {
 public:
  WriteStorage(GsfHandle<GsfOutput> sink, GsfHandle<GsfOutfile> file, std::u16string name)
      : m_sink(std::move(sink)), m_file(std::move(file)), m_name(std::move(name)) {}
  // Completes a file that was not committed. The result is dropped here, so a caller that needs to
  // know of a write failure must call Commit before the last Release.
  ~WriteStorage() override { Finish(); }

  HRESULT CreateStream(const OLECHAR* name, DWORD mode, DWORD, DWORD,
                       IStream** outStream) override try {
    if (!outStream) return STG_E_INVALIDPOINTER;
    *outStream = nullptr;
    // Both write and read-write access are accepted, though the resulting stream refuses Read.
    if ((mode & kAccessMask) == STGM_READ) return STG_E_ACCESSDENIED;
    if (m_finished) return STG_E_REVERTED;
    const std::string element = ElementName(name);
    if (element.empty()) return STG_E_INVALIDNAME;
    for (const std::string& existing : m_names) {
      if (existing == element) return STG_E_FILEALREADYEXISTS;
    }
    GsfHandle<GsfOutput> child(gsf_outfile_new_child(m_file.get(), element.c_str(), FALSE));
    if (!child) return STG_E_WRITEFAULT;
    m_names.push_back(element);
    // Growth of the vector moves the handles, not the outputs they point to, so the raw pointers
    // held by earlier OutputStream objects stay valid.
    m_children.push_back(std::move(child));
    *outStream = new OutputStream(this, m_children.back().get(), name);
    return S_OK;
  } catch (...) {
    return STG_E_INSUFFICIENTMEMORY;
  }
  HRESULT OpenStream(const OLECHAR*, void*, DWORD, DWORD, IStream** outStream) override {
    if (outStream) *outStream = nullptr;
    return STG_E_ACCESSDENIED;
  }
  HRESULT Commit(DWORD) override { return Finish() ? S_OK : STG_E_WRITEFAULT; }
  HRESULT Stat(STATSTG* outStat, DWORD flags) override {
    return FillStat(outStat, flags, STGTY_STORAGE, 0, STGM_WRITE, m_name);
  }

 private:
  // Closes the streams, the directory and the file once; false when any of it failed.
  bool Finish() {
    if (m_finished) return m_finishedWell;
    // Set before closing starts. Later calls, such as the destructor's after a Commit, return the
    // stored result without closing again, and a failed finish is not retried.
    m_finished = true;
    bool well = true;
    // A failure is noted but does not stop the loop, so the remaining streams, the directory and
    // the sink are still closed. Streams precede the directory that records them, and the sink
    // comes last because the directory is written into it.
    for (const auto& child : m_children) {
      if (!gsf_output_is_closed(child.get()) && !gsf_output_close(child.get())) well = false;
    }
    if (!gsf_output_close(GSF_OUTPUT(m_file.get()))) well = false;
    if (!gsf_output_is_closed(m_sink.get()) && !gsf_output_close(m_sink.get())) well = false;
    m_finishedWell = well;
    return well;
  }

  // Members are destroyed in reverse order: the children go first, then the outfile, then the sink
  // beneath it.
  GsfHandle<GsfOutput> m_sink;
  GsfHandle<GsfOutfile> m_file;
  std::u16string m_name;
  std::vector<std::string> m_names;
  std::vector<GsfHandle<GsfOutput>> m_children;
  bool m_finished = false;
  bool m_finishedWell = false;
};

}  // namespace

}  // namespace ltv::platform

using namespace ltv::platform;

extern "C" HRESULT StgCreateDocfile(const OLECHAR* name, DWORD mode, DWORD,
                                    IStorage** outStorage) try {
  if (!outStorage) return STG_E_INVALIDPOINTER;
  *outStorage = nullptr;
  if (mode & STGM_TRANSACTED) return STG_E_INVALIDFLAG;
  if ((mode & kAccessMask) == STGM_READ) return STG_E_INVALIDFLAG;
  const std::size_t length = WideLength(name);
  if (length == 0) return STG_E_INVALIDNAME;
  const std::string path = Utf16ToUtf8(std::u16string_view(name, length));
  // Tested before the sink is made, so a refused call leaves the existing file as it was. With
  // STGM_CREATE the test is skipped.
  if (!(mode & STGM_CREATE) && access(path.c_str(), F_OK) == 0) return STG_E_FILEALREADYEXISTS;
  InitGsf();
  GError* error = nullptr;
  GsfHandle<GsfOutput> sink(gsf_output_stdio_new(path.c_str(), &error));
  // The GError is ours to free; its details are dropped, and a sink that cannot be made is
  // reported as STG_E_ACCESSDENIED.
  if (error) g_error_free(error);
  if (!sink) return STG_E_ACCESSDENIED;
  GsfHandle<GsfOutfile> file(gsf_outfile_msole_new(sink.get()));
  if (!file) return STG_E_WRITEFAULT;
  *outStorage = new WriteStorage(std::move(sink), std::move(file), std::u16string(name, length));
  return S_OK;
} catch (...) {
  return STG_E_INSUFFICIENTMEMORY;
}

// Ownership passes along a chain: descriptor, FILE, GsfInput, GsfInfile, ReadStorage. Each failure
// must release what the last successful step left with this function.
extern "C" HRESULT StgOpenStorage(const OLECHAR* name, IStorage* priority, DWORD mode,
                                  SNB exclude, DWORD, IStorage** outStorage) try {
  if (!outStorage) return STG_E_INVALIDPOINTER;
  *outStorage = nullptr;
  if (priority || exclude) return STG_E_INVALIDFUNCTION;
  if ((mode & kAccessMask) != STGM_READ || (mode & STGM_TRANSACTED)) return STG_E_INVALIDFLAG;
  const std::size_t length = WideLength(name);
  if (length == 0) return STG_E_INVALIDNAME;
  const std::string path = Utf16ToUtf8(std::u16string_view(name, length));
  bool irregular = false;
  const int fd = OpenRegularFile(path, irregular);
  if (irregular) return STG_E_ACCESSDENIED;
  if (fd < 0) return STG_E_FILENOTFOUND;
  std::FILE* stdioFile = ::fdopen(fd, "rb");
  // A failed fdopen does not take the descriptor over, so it is closed by hand; after success,
  // closing the FILE closes it too.
  if (!stdioFile) {
    ::close(fd);
    return STG_E_FILENOTFOUND;
  }
  InitGsf();
  // A made input owns the FILE and closes it; one not made leaves it to us.
  GsfHandle<GsfInput> input(gsf_input_stdio_new_FILE(path.c_str(), stdioFile, FALSE));
  if (!input) {
    std::fclose(stdioFile);
    return STG_E_FILENOTFOUND;
  }
  GError* error = nullptr;
  // The infile keeps its own reference to the input, so the local handle may let go on return.
  GsfHandle<GsfInfile> file(gsf_infile_msole_new(input.get(), &error));
  if (error) g_error_free(error);
  if (!file) return STG_E_FILEALREADYEXISTS;
  *outStorage = new ReadStorage(std::move(file), std::u16string(name, length));
  return S_OK;
} catch (...) {
  return STG_E_INSUFFICIENTMEMORY;
}
