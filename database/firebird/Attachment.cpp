#include "database/firebird/Attachment.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <optional>

#include "database/firebird/EngineFileName.h"
#include "database/firebird/EngineFiles.h"
#include "database/firebird/EngineSignals.h"
#include "database/firebird/Error.h"
#include "database/firebird/LockFolder.h"
#include "database/firebird/ParameterBlock.h"
#include "database/firebird/PathKind.h"
#include "database/firebird/ServerConnect.h"
#include "database/firebird/Utf8FileNames.h"

namespace Vaultra {
namespace Fb {

namespace {

// Makes the empty file `path`; throws Error, as the engine's own create
// would fail, when there is a file already.
void ClaimNewFile(const std::string& path)
{
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0660);
    if (fd < 0)
        throw Error("cannot create " + path + ": " + std::strerror(errno));
    ::close(fd);
}

ParameterBlock ConnectionBlock(const ConnectionParams& params, const std::string& providers)
{
    ParameterBlock dpb(isc_dpb_version1);
    if (!params.user.empty())
        dpb.AddString(isc_dpb_user_name, params.user);
    if (!params.password.empty())
        dpb.AddString(isc_dpb_password, params.password);
    if (!params.role.empty())
        dpb.AddString(isc_dpb_sql_role_name, params.role);
    if (!params.charset.empty())
        dpb.AddString(isc_dpb_lc_ctype, params.charset);
    dpb.AddString(isc_dpb_config, providers);
    // The path is UTF-8 as it stands (Utf8FileNames.h).
    dpb.AddString(isc_dpb_utf8_filename, std::string());
    return dpb;
}

}  // namespace

Attachment::~Attachment()
{
    if (!handle_)
        return;
    ISC_STATUS_ARRAY status;
    cancellable_.SetHandle(0);
    DetachHandle(status);
    if (status[1] == isc_open_trans) {
        // Nothing else can end them now; the engine drops them with the
        // connection.
        fb_cancel_operation(status, &handle_, fb_cancel_abort);
        DetachHandle(status);
    }
}

// A local path is a local file whatever it holds, given to the engine
// through `local` (held while the engine opens it); a server's path is the
// server's to read.
std::string Attachment::ConnectString(std::optional<EngineFile>& local) const
{
    if (!params_.server.empty())
        return params_.server + ":" + params_.database;
    local.emplace(params_.database);
    return local->Name();
}

// Without a server only the embedded engine may open the file, so a missing
// file is reported as such rather than as an unreachable local server; with a
// server only the network client is asked.
std::string Attachment::ProvidersConfig() const
{
    return params_.server.empty() ? "Providers=Engine12" : "Providers=Remote";
}

void Attachment::Attach()
{
    RefuseWhatIsNoFileHere();
    ChooseLockFolder();
    KeepEngineThroughSignals();
    Detach();
    ParameterBlock dpb = ConnectionBlock(params_, ProvidersConfig());
    std::optional<EngineFile> local;
    std::string target = ConnectString(local);
    cancellable_.SetThroughServer(!params_.server.empty());
    const Utf8FileNames utf8;
    Call("attach", [&] {
        isc_db_handle handle = 0;
        MakeConnection(cancellable_, !params_.server.empty(), dpb,
                       [&](ISC_STATUS* status, const ParameterBlock& block) {
                           isc_attach_database(status, 0, target.c_str(), &handle, block.Size(), block.Data());
                       });
        handle_ = handle;
        Live();
    });
    KeepFromChildren();
}

void Attachment::Create(const CreationParams& creation)
{
    RefuseWhatIsNoFileHere();
    ChooseLockFolder();
    KeepEngineThroughSignals();
    Detach();
    ParameterBlock dpb = ConnectionBlock(params_, ProvidersConfig());
    if (creation.pageSize > 0)
        dpb.AddInt(isc_dpb_page_size, creation.pageSize);
    if (!creation.defaultCharset.empty())
        dpb.AddString(isc_dpb_set_db_charset, creation.defaultCharset);
    dpb.AddInt(isc_dpb_sql_dialect, creation.dialect);
    std::optional<EngineFile> local;
    std::string target = ConnectString(local);
    // The engine refuses to create a file through a link; the file is made
    // here, never over an existing one, and the engine writes it over.
    const bool throughLink = params_.server.empty() && NeedsLink(params_.database);
    if (throughLink) {
        ClaimNewFile(params_.database);
        dpb.AddInt(isc_dpb_overwrite, 1);
    }
    cancellable_.SetThroughServer(!params_.server.empty());
    try {
        const Utf8FileNames utf8;
        Call("create", [&] {
            isc_db_handle handle = 0;
            MakeConnection(cancellable_, !params_.server.empty(), dpb,
                           [&](ISC_STATUS* status, const ParameterBlock& block) {
                               isc_create_database(status, 0, target.c_str(), &handle, block.Size(), block.Data(),
                                                   0);
                           });
            handle_ = handle;
            Live();
        });
    } catch (...) {
        if (throughLink)
            ::unlink(params_.database.c_str());
        throw;
    }
    KeepFromChildren();
}

// The engine is never given a FIFO, socket, folder or device node: it could
// hang in its open for good, or read a device.
void Attachment::RefuseWhatIsNoFileHere() const
{
    if (params_.server.empty())
        RefuseWhatIsNoFile(params_.database);
}

// Another thread may cancel what the attachment does in the engine.
void Attachment::Live()
{
    ISC_STATUS_ARRAY status;
    fb_cancel_operation(status, &handle_, fb_cancel_enable);
    cancellable_.SetHandle(handle_);
}

void Attachment::KeepFromChildren()
{
    if (params_.server.empty())
        KeepEngineFilesFromChildren(params_.database);
}

void Attachment::DetachHandle(ISC_STATUS* status)
{
    Uncancelled(status, [&](ISC_STATUS* s) { isc_detach_database(s, &handle_); });
    // Open transactions keep the attachment alive and usable; after any other
    // failure (a broken connection) the handle must not be used again.
    if (status[1] != isc_open_trans)
        handle_ = 0;
}

void Attachment::Detach()
{
    if (!handle_)
        return;
    ISC_STATUS_ARRAY status;
    // No cancel reaches a handle that may be gone, or given to another
    // attachment, once the detach returns.
    cancellable_.SetHandle(0);
    DetachHandle(status);
    cancellable_.SetHandle(handle_);
    Check(status);
}

}  // namespace Fb
}  // namespace Vaultra
