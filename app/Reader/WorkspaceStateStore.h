#pragma once

#include "app/Reader/RibbonState.h"
#include "app/Reader/Session.h"

#include <memory>
#include <optional>

namespace quorin::core {
class ILogger;
}
namespace quorin::storage {
class StateStore;
}

namespace lumivelle::reader {

// Reads and writes the reader's two state documents, "pdf.session" and "pdf.ribbon", in the state
// store. Each call opens its own database connection; UI thread in practice, but nothing is kept.
class WorkspaceStateStore
{
public:
    static constexpr const char *SessionName = "pdf.session";
    static constexpr const char *RibbonName = "pdf.ribbon";

    // The store must outlive this object.
    WorkspaceStateStore(quorin::storage::StateStore &store, std::shared_ptr<quorin::core::ILogger> logger);

    // The stored session, or nothing when there is none. A stored session that cannot be read (not JSON,
    // or values of the wrong type) is logged as a warning and treated as no session, so start-up still
    // opens the files it was given; the next SaveSession replaces the bad row. Database errors propagate.
    [[nodiscard]] std::optional<Session> LoadSession() const;
    // Replaces the stored session. Database errors propagate to the operation that saved.
    void SaveSession(const Session &session);

    // The stored ribbon state with its tab clamped to the ribbon's tabs, or nothing when none is stored
    // or it cannot be read. The ribbon state is a convenience: no failure reaches the caller.
    [[nodiscard]] std::optional<RibbonState> LoadRibbon() const;
    // Writes the ribbon state; a failure is logged and otherwise ignored.
    void SaveRibbon(const RibbonState &state);

private:
    quorin::storage::StateStore &m_store;
    std::shared_ptr<quorin::core::ILogger> m_logger;
};

} // namespace lumivelle::reader
