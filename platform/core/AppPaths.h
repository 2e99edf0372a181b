#pragma once

#include <QString>

#include <optional>

namespace quorin::core {

// The product's folder tree: <base>/<product id> with its data, logs, temp, backups, recovery and
// history folders. The base is the override (QUORIN_DATA_ROOT) when given, used as written, else the
// "Brennix" folder under the user's data folder. Construction computes paths only; EnsureCreated
// creates the folders, private to the user.
class AppPaths
{
public:
    static constexpr const char *SuiteFolderName = "Brennix";

    explicit AppPaths(const QString &productId, const std::optional<QString> &rootOverride = std::nullopt);

    // The override the environment asks for: QUORIN_DATA_ROOT, or nothing when it is not set.
    [[nodiscard]] static std::optional<QString> OverrideFromEnvironment();

    [[nodiscard]] const QString &Root() const { return m_root; }
    [[nodiscard]] QString Data() const;
    [[nodiscard]] QString Logs() const;
    [[nodiscard]] QString Temp() const;
    [[nodiscard]] QString Backups() const;
    [[nodiscard]] QString Recovery() const;
    [[nodiscard]] QString History() const;
    [[nodiscard]] QString DatabaseFile() const;

    // Creates Root and its six folders in order (mode 0700 for new ones); existing folders are fine. Then
    // everything under Root that others could read (folders and files an earlier run left open) is made
    // private to the user.
    void EnsureCreated() const;

private:
    QString m_root;
};

// Creates a folder and its missing parents, new ones with mode 0700; throws IOException or
// UnauthorizedAccessException naming the folder.
void CreatePrivateFolder(const QString &path);

} // namespace quorin::core
