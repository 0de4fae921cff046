/*
 * Turns the command line into an Options struct and picks the folders a run uses. Each option is
 * bound to a field of the caller's struct; the validators look at the raw text before it is
 * converted and give back an error message, or an empty string to accept it. ParseOptions has to
 * run before the two Resolve functions, because they read the folder fields it fills. An empty
 * folder field means that no folder was given, which starts the search through the defaults.
 */
#include "options.h"

#include <CLI/CLI.hpp>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <iostream>
#include <limits>
#include <system_error>

#ifndef HOLDRACE_VERSION
#define HOLDRACE_VERSION "0.0.0"
#endif
#ifndef HOLDRACE_SOURCE_ASSETS
#define HOLDRACE_SOURCE_ASSETS ""
#endif

namespace holdrace {
namespace {

// The value as the error line shows it: quoted, at most a few dozen characters, control characters
// replaced, so that one bad argument makes one short line.
std::string Shown(const std::string& text) {
    // The limit counts bytes: a text of 41 bytes shows its first 40 and then "...". The cast to
    // unsigned char below keeps bytes from 0x80 up, as in UTF-8 text, from counting as negative
    // and turning into '?'.
    constexpr size_t MaxShown = 40;
    std::string shown;
    for (char c : text.substr(0, MaxShown))
        shown += static_cast<unsigned char>(c) < 0x20 || c == 0x7f ? '?' : c;
    return "'" + shown + (text.size() > MaxShown ? "...'" : "'");
}

// A whole number from `min` to `max`, in plain decimal digits: no sign, no fraction, no exponent, so
// "-1" never wraps round to the largest seed and a value too large is an error, not the largest value.
CLI::Validator WholeNumber(uint64_t min, uint64_t max) {
    // Built once and captured by value, since the validator is used after this function has
    // returned.
    std::string range = "a whole number from " + std::to_string(min) + " to " + std::to_string(max);
    return CLI::Validator(
        [min, max, range](std::string& text) -> std::string {
            const char* end = text.data() + text.size();
            uint64_t value = 0;
            // from_chars stops at the first character it cannot use and still reports success:
            // "12x" gives 12 with `stop` at the x. That is why `stop` must equal `end` below.
            auto [stop, error] = std::from_chars(text.data(), end, value);
            // all_of is true for an empty text, so emptiness needs its own test.
            bool digits = !text.empty() &&
                          std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
            if (!digits || error != std::errc() || stop != end || value < min || value > max)
                return Shown(text) + " is not " + range;
            return {};
        },
        "in [" + std::to_string(min) + " - " + std::to_string(max) + "]");
}

// Game seconds: a finite decimal number, 0 or more ("nan", "inf" and overflowing values are errors).
CLI::Validator Seconds() {
    return CLI::Validator(
        [](std::string& text) -> std::string {
            const char* end = text.data() + text.size();
            double value = 0;
            // from_chars ignores the locale, so the decimal separator is a dot on every system.
            // "1.5" and "1e3" pass, "1,5" stops at the comma, and "1e400" reports a range error.
            auto [stop, error] = std::from_chars(text.data(), end, value);
            // "nan" and "inf" parse without an error, and NaN also gets past `value < 0` because
            // comparisons with it are false; only isfinite turns it away.
            if (text.empty() || error != std::errc() || stop != end || !std::isfinite(value) || value < 0)
                return Shown(text) + " is not a number of seconds (finite, 0 or more)";
            return {};
        },
        ">= 0");
}

// A share from 0 to 1, as a decimal number.
CLI::Validator Fraction() {
    return CLI::Validator(
        [](std::string& text) -> std::string {
            const char* end = text.data() + text.size();
            double value = 0;
            auto [stop, error] = std::from_chars(text.data(), end, value);
            // Both ends are allowed: 0 and 1 pass, 1.01 does not. NaN is neither below 0 nor above
            // 1, so the isfinite test is needed here too.
            if (text.empty() || error != std::errc() || stop != end || !std::isfinite(value) || value < 0 ||
                value > 1)
                return Shown(text) + " is not a share from 0 to 1";
            return {};
        },
        "in [0 - 1]");
}

// A path that is given must name something: an empty one would quietly mean the default.
CLI::Validator NonEmptyPath() {
    return CLI::Validator(
        [](std::string& text) -> std::string { return text.empty() ? "the path is empty" : std::string(); },
        "path");
}

}  // namespace

// The options keep references to the fields of `out`, and parsing writes through them. A field
// whose option is absent keeps the value it came in with, so the defaults live in the Options
// struct. After an exit code is returned, some fields may already have changed.
std::optional<int> ParseOptions(int argc, char** argv, Options& out) {
    CLI::App app{"Holdrace: hold to drive, release to brake."};
    app.set_version_flag("--version", std::string("holdrace ") + HOLDRACE_VERSION);
    app.add_flag("--headless", out.headless,
                 "Run without a window (virtual clock, as fast as the CPU allows)");
    app.add_option("--data-dir", out.dataDir, "Folder for saves (default $XDG_DATA_HOME/holdrace)")
        ->check(NonEmptyPath());
    app.add_option("--assets", out.assetsDir, "Folder holding the game's content")->check(NonEmptyPath());
    // The default seed is 1, so the value alone cannot tell `--seed 1` from no seed at all; the
    // callback records that the option was there.
    app.add_option("--seed", out.seed, "Seed of the shared random generator")
        ->check(WholeNumber(0, std::numeric_limits<uint64_t>::max()))
        ->each([&](const std::string&) { out.seedGiven = true; });
    app.add_option("--max-seconds", out.maxSeconds, "Stop after this many seconds of game time (0: no limit)")
        ->check(Seconds());
    app.add_flag("--realtime", out.realtime, "Headless at wall-clock speed");
    // Both "warning" and "warn" are accepted and stored as typed, so code that reads logLevel has
    // to know both spellings.
    app.add_option("--log-level", out.logLevel, "info, warning, error or off")
        ->check(CLI::IsMember({"info", "warning", "warn", "error", "off"}));
    app.add_option("--autoplay", out.autoplay, "Let a driver hold and release: careful, reckless or idle")
        ->check(CLI::IsMember({"careful", "reckless", "idle"}));
    CLI::Option* shop = app.add_flag(
        "--shop", out.shop,
        "The driver's shopping habit: on an end screen with the garage price in hand it opens the garage, "
        "swipes through it, buys a car and drives it");
    // The exclusion works in both directions, whichever option comes first on the command line.
    // "--autoplay" is looked up by name right here, so it must be registered above this point.
    app.add_flag("--open-shop", out.openShop,
                 "Open the garage from the start screen with its Garage button, as a finger would, and leave "
                 "it open (to look at it, take --screenshot pictures or --profile it); no driver plays")
        ->excludes(shop)
        ->excludes("--autoplay");
    // The smallest accepted value is 1, which leaves 0 free to mean that no count was given.
    app.add_option("--races", out.races, "Play this many races, then quit")
        ->check(WholeNumber(1, std::numeric_limits<int>::max()));
    app.add_option("--report", out.report, "Write the race lines to this file instead of standard output")
        ->check(NonEmptyPath());
    app.add_flag("--profile", out.profile, "Print frame and memory figures as one JSON object at exit");
    app.add_option("--width", out.width, "Window width in pixels")->check(WholeNumber(64, 8192));
    app.add_option("--height", out.height, "Window height in pixels")->check(WholeNumber(64, 8192));
    app.add_flag("--fullscreen", out.fullscreen, "Fullscreen window");
    CLI::Option* screenshot =
        app.add_option("--screenshot", out.screenshot, "Write a PNG of the frame at --screenshot-at seconds")
            ->check(NonEmptyPath());
    // This option needs --screenshot, but --screenshot does not need this one; the time left unset
    // in that case is filled in after parsing.
    app.add_option("--screenshot-at", out.screenshotAt, "Game seconds of the screenshot")
        ->check(Seconds())
        ->needs(screenshot);
    app.add_option("--screenshot-state", out.screenshotState,
                   "Count --screenshot-at from the first time the game enters this state (Idle, Start, "
                   "GameOver, LevelPass); the run ends once the picture is written")
        ->check(CLI::IsMember({"Idle", "Start", "GameOver", "LevelPass"}))
        ->needs(screenshot);
    // This field and the three ad settings after it start at -1. Their validators refuse negative
    // numbers, so a negative value can only mean that the option was not given.
    app.add_option("--ad-init-delay", out.adInitDelay,
                   "Seconds until the house-ad service has started (default 1)")
        ->check(Seconds());
    app.add_option("--ad-load-latency", out.adLoadLatency, "Seconds an ad takes to arrive (default 1.5)")
        ->check(Seconds());
    app.add_option("--ad-fill-rate", out.adFillRate, "Share of ad loads that bring an ad, 0 to 1 (default 1)")
        ->check(Fraction());
    app.add_option("--ad-close-delay", out.adCloseDelay,
                   "Seconds before an interstitial's close button works (default 3)")
        ->check(Seconds());
    // CallForHelp and CallForVersion derive from ParseError, so their handlers must come first;
    // otherwise --help would end as an error with code 2.
    try {
        app.parse(argc, argv);
    } catch (const CLI::CallForHelp& e) {
        std::cout << app.help();
        return 0;
    } catch (const CLI::CallForVersion& e) {
        std::cout << e.what() << "\n";
        return 0;
    } catch (const CLI::ParseError& e) {
        // Goes to standard error, because standard output may be carrying the race lines.
        std::cerr << "holdrace: " << e.what() << " (see --help)\n";
        return 2;
    }
    // `--screenshot a.png` alone leaves the time at -1, which becomes 0 here. Without a screenshot
    // the time stays negative.
    if (!out.screenshot.empty() && out.screenshotAt < 0)
        out.screenshotAt = 0;
    return std::nullopt;
}

std::filesystem::path ResolveDataDir(const Options& options) {
    namespace fs = std::filesystem;
    // A folder given by option is used as it is; "holdrace" is appended only to the folders taken
    // from the environment.
    fs::path dir = options.dataDir;
    if (dir.empty()) {
        const char* xdg = std::getenv("XDG_DATA_HOME");
        const char* home = std::getenv("HOME");
        // A variable that is set but empty counts as unset. With XDG_DATA_HOME empty and
        // HOME=/home/me the result is /home/me/.local/share/holdrace; joining onto the empty value
        // would give a folder relative to the current one.
        if (xdg && *xdg)
            dir = fs::path(xdg) / "holdrace";
        else if (home && *home)
            dir = fs::path(home) / ".local" / "share" / "holdrace";
        else
            dir = fs::current_path() / "holdrace-data";
    }
    std::error_code ec;
    fs::create_directories(dir, ec);
    // The end result decides, not `ec` from the creation: a folder that already exists is fine,
    // while a plain file of that name is an error.
    if (!fs::is_directory(dir, ec)) {
        std::cerr << "holdrace: cannot create the data folder " << dir << "\n";
        return {};
    }
    return dir;
}

std::filesystem::path ResolveAssetsDir(const Options& options, const char* argv0) {
    namespace fs = std::filesystem;
    // A folder counts as the assets only if it holds Scenes/Main.json. An empty path is refused
    // first, since joining onto it would test the current folder instead.
    auto usable = [](const fs::path& p) {
        std::error_code ec;
        return !p.empty() && fs::exists(p / "Scenes" / "Main.json", ec);
    };
    // Returned without the Scenes/Main.json test, so a wrong --assets is not quietly replaced by
    // another folder.
    if (!options.assetsDir.empty())
        return options.assetsDir;
    std::error_code ec;
    // On Linux this link leads to the running binary, so its folder is found even when it was
    // started through a symlink. If that fails, argv0 is taken relative to the current folder.
    fs::path exe = fs::canonical("/proc/self/exe", ec);
    if (ec && argv0)
        exe = fs::absolute(argv0, ec);
    // Tried in this order, and the first usable one wins. For /opt/game/bin/holdrace the first
    // candidate is /opt/game/bin/../share/holdrace/assets, which is
    // /opt/game/share/holdrace/assets.
    fs::path candidates[] = {exe.parent_path() / ".." / "share" / "holdrace" / "assets",
                             fs::path(HOLDRACE_SOURCE_ASSETS), fs::current_path() / "assets"};
    for (const fs::path& c : candidates)
        if (usable(c))
            return c;
    // No candidate held the scene file: this path has failed the test too, so the caller cannot
    // take its content for granted.
    return fs::path(HOLDRACE_SOURCE_ASSETS);
}

}  // namespace holdrace
