#include "app/Reader/Marks/MarkAuthoring.h"

#include <QUuid>

#include <pwd.h>
#include <unistd.h>

#include <array>

namespace lumivelle::reader::MarkAuthoring {

QString NewMarkId()
{
    return QUuid::createUuid().toString(QUuid::Id128);
}

QString UserName()
{
    // The account database first: the environment can be changed by whoever starts the program.
    passwd entry {};
    passwd *found = nullptr;
    std::array<char, 4096> buffer {};
    if (getpwuid_r(getuid(), &entry, buffer.data(), buffer.size(), &found) == 0 && found != nullptr
        && found->pw_name != nullptr) {
        return QString::fromLocal8Bit(found->pw_name);
    }
    return qEnvironmentVariable("USER");
}

} // namespace lumivelle::reader::MarkAuthoring
