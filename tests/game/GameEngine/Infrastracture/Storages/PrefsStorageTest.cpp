/*
 * Saves typed values through SaveableValue and PrefsStorage into a real key-value store and loads
 * them again, in some tests after Restart has reopened the store on the same folder. Other tests
 * write raw entries straight into the store to see which ones load, which are converted and which
 * give the default with a warning. A storage keeps the plain pointer it was made with, so a value
 * created before Restart must not load or save after it.
 */
#include <gtest/gtest.h>

#include <climits>
#include <functional>
#include <limits>
#include <memory>
#include <stdexcept>
#include <string>

#include "PersistentValueFixture.h"
#include "platform/log.h"

namespace storage_test {
namespace {

TEST_F(PersistentValue, EveryStorableTypeSurvivesARestartOfTheStore) {
    {
        SaveableValue<int32_t> level("ProgressLevel", 1, Storage<int32_t>());
        SaveableValue<float> volume("volume", 0.5f, Storage<float>());
        SaveableValue<std::string> nickname("nickname", "Player", Storage<std::string>());
        SaveableValue<bool> unlocked("IsShopElementOpened3", false, Storage<bool>());
        level.Set(4);
        volume.Set(0.25f);
        nickname.Set("Nova");
        unlocked.Set(true);
        level.Save();
        volume.Save();
        nickname.Save();
        unlocked.Save();
    }
    Restart();
    platform::log::Capture capture;

    // The defaults differ from what was saved, so 4, 0.25, Nova and true can only come from the
    // store.
    SaveableValue<int32_t> level("ProgressLevel", 1, Storage<int32_t>());
    SaveableValue<float> volume("volume", 0.5f, Storage<float>());
    SaveableValue<std::string> nickname("nickname", "Player", Storage<std::string>());
    SaveableValue<bool> unlocked("IsShopElementOpened3", false, Storage<bool>());

    EXPECT_EQ(level.Get(), 4);
    EXPECT_EQ(volume.Get(), 0.25f);
    EXPECT_EQ(nickname.Get(), "Nova");
    EXPECT_TRUE(unlocked.Get());
    // An empty log shows that no key was reported missing and no entry was refused.
    EXPECT_TRUE(capture.Lines().empty());
}

TEST_F(PersistentValue, AFirstRunGivesTheDefaultsWithOneMissingKeyWarningEach) {
    platform::log::Capture capture;
    SaveableValue<int32_t> highScore("highscore", 0, Storage<int32_t>());
    SaveableValue<int32_t> level("ProgressLevel", 1, Storage<int32_t>());
    SaveableValue<std::string> nickname("nickname", "Player", Storage<std::string>());

    EXPECT_EQ(highScore.Get(), 0);
    EXPECT_EQ(level.Get(), 1);
    EXPECT_EQ(nickname.Get(), "Player");
    // The warnings follow the order in which the values were created, and a second warning for the
    // same key would break the comparison.
    EXPECT_EQ(capture.Texts(platform::LogLevel::Warning),
              (std::vector<std::string>{"Doesn't have key: highscore", "Doesn't have key: ProgressLevel",
                                        "Doesn't have key: nickname"}));
}

TEST_F(PersistentValue, BooleansAreStoredAsTheIntegersOneAndZero) {
    SaveableValue<bool> on("on", false, Storage<bool>());
    SaveableValue<bool> off("off", true, Storage<bool>());
    // Each value is set to the opposite of its default, so neither result after the restart can
    // come from a fallback.
    on.Set(true);
    off.Set(false);
    on.Save();
    off.Save();

    EXPECT_EQ(store->KindOf("on"), platform::PrefKind::Integer);
    EXPECT_EQ(store->GetInt("on"), 1);
    // The fallback of -1 tells a stored 0 from a missing key.
    EXPECT_EQ(store->GetInt("off", -1), 0);
    Restart();
    EXPECT_TRUE(SaveableValue<bool>("on", false, Storage<bool>()).Get());
    EXPECT_FALSE(SaveableValue<bool>("off", true, Storage<bool>()).Get());
}

TEST_F(PersistentValue, ReservedAndUnreadableEntriesGiveTheDefaultWithACannotLoadWarning) {
    struct Case {
        const char* what;
        // Writes the raw entry past PrefsStorage, which allows kinds and values that the typed
        // side would not produce.
        std::function<void(platform::KeyValueStore&)> write;
        // Receives both storages because some rows read an integer and others text; it returns
        // text so that one expected column fits both.
        std::function<std::string(std::unique_ptr<PrefsStorage<int32_t>>,
                                  std::unique_ptr<PrefsStorage<std::string>>)>
            load;
        std::string expected;
        const char* warning;
    };
    // Two sorts of rows: reserved values and entries that do not convert. INT_MIN is a proper int
    // but counts as unloadable, so a number saved with that value comes back as the default, here
    // 7.
    const Case cases[] = {
        {"the lowest integer", [](auto& s) { s.SetInt("k", INT_MIN); },
         [](auto ints, auto) {
             // The value takes ownership of its storage, hence the move; the temporary ends with
             // the expression, after Get has been read.
             return std::to_string(SaveableValue<int32_t>("k", 7, std::move(ints)).Get());
         },
         "7", "Cannot load with type int"},
        {"empty text", [](auto& s) { s.SetString("k", ""); },
         [](auto, auto texts) { return SaveableValue<std::string>("k", "Player", std::move(texts)).Get(); },
         "Player", "Cannot load with type string"},
        {"the lowest float", [](auto& s) { s.SetFloat("k", std::numeric_limits<float>::lowest()); },
         [](auto ints, auto) {
             return std::to_string(SaveableValue<int32_t>("k", 7, std::move(ints)).Get());
         },
         "7", "Cannot load with type int"},
        {"text that is no number", [](auto& s) { s.SetString("k", "lots"); },
         [](auto ints, auto) {
             return std::to_string(SaveableValue<int32_t>("k", 7, std::move(ints)).Get());
         },
         "7", "Cannot load with type int"},
        {"a float too large for an int", [](auto& s) { s.SetFloat("k", 1e20f); },
         [](auto ints, auto) {
             // An int ends at 2,147,483,647, and converting a float of 1e20 to it directly would
             // be undefined behaviour, so the entry has to be refused before any cast.
             return std::to_string(SaveableValue<int32_t>("k", 7, std::move(ints)).Get());
         },
         "7", "Cannot load with type int"},
        {"an integer read as text", [](auto& s) { s.SetInt("k", 12); },
         [](auto, auto texts) { return SaveableValue<std::string>("k", "Player", std::move(texts)).Get(); },
         "Player", "Cannot load with type string"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The rows share the key `k`, so each write replaces the entry of the row before, even
        // with another kind.
        c.write(*store);
        platform::log::Capture capture;
        EXPECT_EQ(c.load(Storage<int32_t>(), Storage<std::string>()), c.expected);
        // Exactly one warning is expected, and not the one for a missing key, since the entry is
        // there but cannot be used.
        EXPECT_EQ(capture.Texts(platform::LogLevel::Warning), (std::vector<std::string>{c.warning}));
    }
}

TEST_F(PersistentValue, EntriesOfARelatedKindAreConverted) {
    store->SetFloat("f", 3.0f);
    store->SetString("s", "42");
    store->SetInt("i", 5);
    platform::log::Capture capture;
    // A whole float and numeric text load as an int, and an int loads as a float, without a
    // warning. The reverse way to text does not exist: the table above refuses an integer read as
    // a string.
    EXPECT_EQ(SaveableValue<int32_t>("f", 0, Storage<int32_t>()).Get(), 3);
    EXPECT_EQ(SaveableValue<int32_t>("s", 0, Storage<int32_t>()).Get(), 42);
    EXPECT_EQ(SaveableValue<float>("i", 0, Storage<float>()).Get(), 5.0f);
    EXPECT_TRUE(capture.Lines().empty());
}

TEST_F(PersistentValue, SavingATypeTheStoreCannotHoldThrowsAndStoresNothing) {
    PrefsStorage<double> storage(store.get());
    // A try block instead of EXPECT_THROW, because the message is checked too; FAIL covers the
    // case that nothing is thrown.
    try {
        storage.Save("ratio", 0.5);
        FAIL() << "no error";
    } catch (const std::invalid_argument& e) {
        EXPECT_STREQ(e.what(), "Cannot save with type double");
    }
    // The type must be refused before anything is written, so the key may not exist afterwards.
    EXPECT_FALSE(store->HasKey("ratio"));
}

}  // namespace
}  // namespace storage_test
