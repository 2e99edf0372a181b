/*
 * Turns the session and the ribbon state into JSON text and back, each under its own name in the
 * state store. The two differ in how they fail: the ribbon methods log any standard exception and
 * carry on, while the session methods let store errors through and absorb only JSON errors on
 * loading. Missing text gives an empty optional and no log entry.
 */
#include "app/Reader/WorkspaceStateStore.h"

#include "app/Reader/StateJson.h"
#include "platform/core/logging/Logging.h"
#include "platform/storage/StateStore.h"

namespace lumivelle::reader {

using quorin::core::Json;

// A null logger is replaced by NullLogger(), so the catch blocks can log without a check.
WorkspaceStateStore::WorkspaceStateStore(
    quorin::storage::StateStore &store, std::shared_ptr<quorin::core::ILogger> logger)
    : m_store(store)
    , m_logger(logger ? std::move(logger) : quorin::core::NullLogger())
{ }

std::optional<Session> WorkspaceStateStore::LoadSession() const
{
    const std::optional<QString> text = m_store.GetText(QString::fromLatin1(SessionName));
    if (!text) {
        return std::nullopt;
    }
    try {
        return StateJson::Parse(*text).get<Session>();
    } catch (const Json::exception &error) {
        m_logger->Warning(error, u"The stored workspace session cannot be read and is ignored");
        return std::nullopt;
    }
}

void WorkspaceStateStore::SaveSession(const Session &session)
{
    m_store.SetText(QString::fromLatin1(SessionName), StateJson::Write(Json(session)));
}

std::optional<RibbonState> WorkspaceStateStore::LoadRibbon() const
{
    // The store is read inside the try, so a database error also ends as a warning and no state.
    try {
        const std::optional<QString> text = m_store.GetText(QString::fromLatin1(RibbonName));
        if (!text) {
            return std::nullopt;
        }
        return StateJson::Parse(*text).get<RibbonState>().Clamped();
    } catch (const std::exception &error) {
        m_logger->Warning(error, u"The stored ribbon state cannot be read and is ignored");
        return std::nullopt;
    }
}

void WorkspaceStateStore::SaveRibbon(const RibbonState &state)
{
    try {
        m_store.SetText(QString::fromLatin1(RibbonName), StateJson::Write(Json(state)));
    } catch (const std::exception &error) {
        m_logger->Warning(error, u"The ribbon state could not be saved");
    }
}

} // namespace lumivelle::reader
