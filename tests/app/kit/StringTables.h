#pragma once

#include "platform/localization/Localizer.h"
#include "platform/localization/StringTable.h"

namespace vellix::testing {

// Adds the string tables of the interface layer and of the application to the current localizer, as
// start-up does, so that the texts a test reads are the shipped English ones.
inline void AddStringTables()
{
    auto &texts = quorin::localization::Localizer::Current();
    texts.AddResources(quorin::localization::StringResourceFolder(QStringLiteral("quorin_ui")));
    texts.AddResources(quorin::localization::StringResourceFolder(QStringLiteral("vellix_app")));
}

} // namespace vellix::testing
