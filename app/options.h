// Command line of the holdrace executable.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>

namespace holdrace {

struct Options {
    bool headless = false;
    std::filesystem::path dataDir;    ///< empty: $XDG_DATA_HOME/holdrace or ~/.local/share/holdrace
    std::filesystem::path assetsDir;  ///< empty: found beside the build tree or the installed share folder
    uint64_t seed = 1;
    bool seedGiven = false;
    double maxSeconds = 0;  ///< game seconds; 0 = no limit
    bool realtime = false;
    std::string logLevel = "info";
    std::string autoplay;          ///< "", "careful", "reckless", "idle"
    bool shop = false;             ///< the driver buys a car on an end screen once it can pay for one
    bool openShop = false;         ///< open the garage from the start screen and leave it open (no driver)
    int races = 0;                 ///< 0 = no race limit (windowed) / 1 (headless default)
    std::filesystem::path report;  ///< race lines go here instead of standard output
    bool profile = false;
    int width = 540, height = 960;
    bool fullscreen = false;
    std::filesystem::path screenshot;
    double screenshotAt = -1;
    std::string screenshotState;  ///< "": --screenshot-at counts from the start; else from entering it
    /// The house-ad service's knobs (platform::HouseAdSettings); negative: its default.
    double adInitDelay = -1;
    double adLoadLatency = -1;
    double adFillRate = -1;
    double adCloseDelay = -1;
};

/// Parses argv. Returns the exit code to stop with (0 for --help/--version, 2 for bad arguments, after
/// printing a one-line error) or nullopt to go on and run.
std::optional<int> ParseOptions(int argc, char** argv, Options& out);

/// The data folder the options select; created when missing. Empty (and an error printed) when it
/// cannot be created.
std::filesystem::path ResolveDataDir(const Options& options);
/// The assets folder: --assets, else beside the build tree, else the installed share/holdrace/assets.
std::filesystem::path ResolveAssetsDir(const Options& options, const char* argv0);

}  // namespace holdrace
