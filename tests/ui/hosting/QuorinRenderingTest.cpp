/*
 * Checks how the choice between hardware and software rendering is made at start and then held.
 * Decide reads the stored setting for a product id, and HardwareAccelerated reports the last
 * decision. An environment variable leads both the code and the tests to a temporary data root.
 */
#include "ui/hosting/QuorinRendering.h"

#include "platform/core/AppPaths.h"
#include "platform/storage/QuorinDatabase.h"
#include "platform/storage/SettingsService.h"

#include <QDir>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using quorin::ui::hosting::QuorinRendering;

namespace {

// The variable belongs to the whole process, so TearDown removes it again before other tests run.
class QuorinRenderingTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_root.isValid());
        qputenv("QUORIN_DATA_ROOT", m_root.path().toUtf8());
    }
    void TearDown() override { qunsetenv("QUORIN_DATA_ROOT"); }

    QTemporaryDir m_root;
};

TEST_F(QuorinRenderingTest, FirstStartIsAcceleratedAndCreatesNothing)
{
    EXPECT_TRUE(QuorinRendering::Decide(QStringLiteral("lumi-velle")));
    EXPECT_TRUE(QuorinRendering::HardwareAccelerated());
    // Deciding must only look: without stored settings it chooses acceleration and leaves no
    // folder or database behind.
    EXPECT_TRUE(QDir(m_root.path()).isEmpty());
}

TEST_F(QuorinRenderingTest, StoredSettingOffChoosesSoftwareUntilTheNextDecision)
{
    const quorin::core::AppPaths paths(QStringLiteral("lumi-velle"), m_root.path());
    paths.EnsureCreated();
    auto settings = std::make_unique<quorin::storage::SettingsService>(
        [&] {
            // The database must be initialized before the settings service reads from it.
            auto database = std::make_shared<quorin::storage::QuorinDatabase>(paths.DatabaseFile());
            (void)database->Initialize(paths.Backups());
            return database;
        }());
    auto stored = settings->Current();
    stored.HardwareAcceleration = false;
    settings->Save(stored);

    EXPECT_FALSE(QuorinRendering::Decide(QStringLiteral("lumi-velle")));
    stored.HardwareAcceleration = true;
    settings->Save(stored);
    EXPECT_FALSE(QuorinRendering::HardwareAccelerated()) << "the decision holds for the whole run";
}

} // namespace
