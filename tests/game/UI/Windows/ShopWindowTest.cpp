// The garage shop on the shipped catalogue of ten cars: its pages, what opening it does to the current
// car, the buy button with too little, just enough and the last purchase, the price it shows, and a
// purchase whose saves are cut short.
#include <gtest/gtest.h>

#include <ostream>
#include <set>
#include <string>
#include <vector>

#include "ShopFixture.h"
#include "UI/Elements/MoneyUIElement.h"
#include "platform/ui.h"

namespace screens_test {
namespace {

using UI::Windows::ShopTableElement;
using UI::Windows::ShopWindow;

TEST_F(Shop, TenCarsStandNineToAPageAndTheForegroundWaitsBehindTheShopUntilItCloses) {
    Boot();
    platform::Transform& foreground = Foreground();
    ShopWindow& shop = Open();
    EXPECT_EQ(shop.GetTransform().Parent(), nullptr);
    EXPECT_FALSE(foreground.Object().ActiveSelf()) << "the start screen is out of view and out of input";

    platform::ui::Pager* pager = shop.paginator.Get();
    ASSERT_NE(pager, nullptr);
    ASSERT_EQ(pager->PageCount(), 2);
    std::vector<std::vector<int>> pages;
    // Ids are read by walking pager content, then page, then card, so the comparison covers both
    // the split into pages and the order within one. Children without a ShopTableElement are
    // skipped. Ten ids at nine to a page give 0 to 8 and then 9 alone.
    for (const platform::Transform* page : pager->content->GetTransform().Children()) {
        pages.emplace_back();
        for (const platform::Transform* card : page->Children())
            if (auto* element = card->Object().GetComponent<ShopTableElement>())
                pages.back().push_back(element->Data()->id);
    }
    EXPECT_EQ(pages, (std::vector<std::vector<int>>{{0, 1, 2, 3, 4, 5, 6, 7, 8}, {9}}))
        << "by ascending id, nine on the first page";
    EXPECT_EQ(Children(*shop.shopWindow).front(), "MoneyUIElement");

    platform::Transform* close = shop.GetTransform().Find("CloseButton");
    ASSERT_NE(close, nullptr);
    ASSERT_TRUE(Press(close->Object()));
    EXPECT_TRUE(foreground.Object().ActiveSelf());
    // The foreground is back within the press itself, while the shop's removal is looked for only
    // after a frame.
    Frames(1);
    EXPECT_EQ(Newest<ShopWindow>(), nullptr) << "a closed shop leaves the scene";
    EXPECT_EQ(Children(Foreground()), std::vector<std::string>{"StartWindow"});
    EXPECT_EQ(log.Texts(platform::LogLevel::Error), std::vector<std::string>{});
}

TEST_F(Shop, OpeningTheShopWhileDrivingCarThreeMakesCarZeroCurrentAndShowsIt) {
    // Both keys are written before Boot, so the game starts as if an earlier run had left car 3
    // owned and current. The assertion on the player's model confirms that start; without it the
    // switch to car 0 would prove nothing.
    Store([](platform::KeyValueStore& s) {
        s.SetInt("IsShopElementOpened3", 1);
        s.SetInt("CurrentCarId", 3);
    });
    Boot();
    ASSERT_EQ(PlayerModel(), ModelName(3));
    ShopWindow& shop = Open();
    EXPECT_EQ(CurrentCar(), 0);
    ASSERT_NE(shop.SelectedData(), nullptr);
    EXPECT_EQ(shop.SelectedData()->id, 0);
    EXPECT_EQ(Previewed(shop), std::vector<std::string>{ModelName(0)});
    EXPECT_EQ(PlayerModel(), ModelName(0)) << "the player's car changes its model at once";
    // The default of -1 is no car's id, so a key that was never saved cannot pass for car 0.
    EXPECT_EQ(engine->Prefs().GetInt("CurrentCarId", -1), 0);
}

// The buy button's look: full, dimmed (still pressable) or gone.
enum class Look { Full, Dimmed, Gone };

Look LookOf(const ShopWindow& shop) {
    // Activity is tested first because the background's alpha says nothing about a button that is
    // not shown.
    if (!shop.buyButton->Object().ActiveSelf())
        return Look::Gone;
    return shop.buyButton->background->color.a < 1 ? Look::Dimmed : Look::Full;
}

TEST_F(Shop, TheBuyButtonSellsARandomClosedCarForTheGaragePriceAndGoesWithTheLastOne) {
    struct Case {
        const char* name;
        int money;
        std::vector<int> owned;  // besides car 0, from an earlier run
        // The looks on opening and after one press. With 300, the 150 left still pays for a car,
        // so the button stays full. In the last row car 9 is the only one left to sell; no money
        // remains either, but having nothing to sell wins over being dimmed.
        Look before, after;
    } cases[] = {
        {"149 is one coin short: a press changes nothing", 149, {}, Look::Dimmed, Look::Dimmed},
        {"150 buys one car and leaves nothing", 150, {3}, Look::Full, Look::Dimmed},
        {"300 buys one car and can pay for another", 300, {}, Look::Full, Look::Full},
        {"the last closed car takes the button with it",
         150,
         {1, 2, 3, 4, 5, 6, 7, 8},
         Look::Full,
         Look::Gone},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Rows must not inherit cars or money from each other: the saves are emptied first, then
        // filled, and only then does the game boot and read them.
        FreshSaves();
        Store([&](platform::KeyValueStore& s) {
            for (int id : c.owned) s.SetInt("IsShopElementOpened" + std::to_string(id), 1);
            s.SetInt("Money", c.money);
        });
        Boot();
        ShopWindow& shop = Open();
        EXPECT_EQ(LookOf(shop), c.before);
        const std::vector<int> ownedBefore = OpenCars();

        // The press has to be accepted in the 149 row too, since a dimmed button still takes
        // input; what differs is that nothing is sold.
        ASSERT_TRUE(PressBuy(shop));
        const bool buys = c.money >= 150;
        const std::vector<int> ownedAfter = OpenCars();
        std::vector<int> bought;
        // The car is drawn at random, so its id is found by comparing ownership before and after:
        // {0, 3} against {0, 3, 7} yields 7. set_difference needs both lists in ascending order.
        std::set_difference(ownedAfter.begin(), ownedAfter.end(), ownedBefore.begin(), ownedBefore.end(),
                            std::back_inserter(bought));
        EXPECT_EQ(LookOf(shop), c.after);
        if (!buys) {
            EXPECT_EQ(ownedAfter, ownedBefore);
            EXPECT_EQ(Money().playerData.money.Get(), c.money);
            EXPECT_EQ(CurrentCar(), 0);
            EXPECT_EQ(shop.SelectedData()->id, 0);
            EXPECT_EQ(Previewed(shop), std::vector<std::string>{ModelName(0)});
            continue;
        }
        ASSERT_EQ(bought.size(), 1u) << "exactly one car more is owned";
        const int id = bought.front();
        EXPECT_EQ(Money().playerData.money.Get(), c.money - 150);
        EXPECT_EQ(CurrentCar(), id) << "the bought car is the current car";
        EXPECT_EQ(shop.SelectedData()->id, id) << "and the selected one";
        EXPECT_EQ(Previewed(shop), std::vector<std::string>{ModelName(id)}) << "and on the preview";
        EXPECT_EQ(PlayerModel(), ModelName(id)) << "and on the player's car, at once";
        // The id serves as an index here, which holds only while the elements run by ascending id
        // from 0 without gaps.
        const ShopTableElement& element = *shop.Elements()[static_cast<size_t>(id)];
        EXPECT_TRUE(element.openedBkg->ActiveSelf());
        EXPECT_FALSE(element.closedBkg->ActiveSelf());
        // The money display is read after a frame has run, unlike the car, the preview and the
        // card's backgrounds, which must be right straight after the press.
        Frames(1);
        auto* display = Newest<UI::Elements::MoneyUIElement>();
        ASSERT_NE(display, nullptr);
        EXPECT_EQ(display->text->text, std::to_string(c.money - 150));
        // Each default differs from the value expected, so a missing key fails. For money this
        // matters when the purchase leaves exactly 0.
        EXPECT_EQ(engine->Prefs().GetInt("IsShopElementOpened" + std::to_string(id), 0), 1);
        EXPECT_EQ(engine->Prefs().GetInt("Money", -1), c.money - 150);
        EXPECT_EQ(engine->Prefs().GetInt("CurrentCarId", -1), id);
    }
    EXPECT_EQ(log.Texts(platform::LogLevel::Error), std::vector<std::string>{});
}

TEST_F(Shop, ThePriceIsTheGaragePriceWhateverTheCatalogueSays) {
    Boot();
    // A set drops repeated prices, so more than one entry means at least two cars differ and a
    // single text of 150 cannot be the catalogue price of both.
    std::set<int> catalogue;
    for (const auto& car : Garage().ShopData()) catalogue.insert(car->price);
    ASSERT_GT(catalogue.size(), 1u) << "the shipped cars carry prices of their own";
    ShopWindow& shop = Open();
    EXPECT_EQ(shop.priceText->text, "150");
}

// A purchase changes three saved values: the car's unlock, the current car and the money. A process
// killed before some commit of the store leaves the file as a disk that refuses that commit and every
// later one does, so each row lets the purchase's commits reach the file up to one point. Whatever the
// point, the file holds the whole purchase or none of it.
struct CutShort {
    const char* name;
    int commitsReachingTheFile;  // of the purchase and after it; -1: all of them
};
// GoogleTest finds this overload through the namespace of CutShort and shows the row's name in its
// messages.
void PrintTo(const CutShort& cut, std::ostream* out) {
    *out << cut.name;
}

class PurchaseSave : public Shop, public ::testing::WithParamInterface<CutShort> {};

TEST_P(PurchaseSave, TheFileHoldsTheWholePurchaseOrNoneOfIt) {
    // Exactly one purchase's worth: money reads 0 if the purchase was saved and 150 if not.
    Store([](platform::KeyValueStore& s) { s.SetInt("Money", 150); });
    Boot();
    ShopWindow& shop = Open();
    int commits = 0;
    const int reaching = GetParam().commitsReachingTheFile;
    // Set only after the shop is open, so commits made by booting and opening are neither counted
    // nor refused. The counter rises before the comparison, so refused commits count as well. With
    // 1, the first commit passes (1 <= 1) and the second is refused (2 <= 1); with -1 the second
    // condition lets everything through. The lambda refers to locals, so the engine must end
    // before this test body does.
    engine->Prefs().SetCommitFilter([&] { return ++commits <= reaching || reaching < 0; });

    ASSERT_TRUE(PressBuy(shop));
    // The id has to be taken from the running game, because the engine is gone by the time the
    // file is examined.
    const int id = CurrentCar();
    ASSERT_NE(id, 0) << "the game goes on with the car bought";
    EXPECT_EQ(commits, 1) << "the purchase is one commit";
    engine.reset();  // the store's last try at closing is refused too once the cut has come

    // A fresh store on the same path, opened once the engine is gone, shows what reached the file
    // rather than what the game held in memory.
    platform::KeyValueStore file(saves.Path());
    const int money = file.GetInt("Money", -1), current = file.GetInt("CurrentCarId", -1);
    const bool owned = file.GetInt("IsShopElementOpened" + std::to_string(id), 0) == 1;
    const bool whole = money == 0 && current == id && owned;
    // Current must be 0 and not the default -1, so the file has to hold the car made current
    // before the purchase.
    const bool none = money == 150 && current == 0 && !owned;
    EXPECT_TRUE(whole || none) << "money " << money << ", current car " << current << ", car " << id
                               << (owned ? " owned" : " not owned");
    // As the purchase is a single commit, letting one, two or all commits through saves it whole,
    // and only 0 loses it.
    EXPECT_EQ(whole, reaching != 0);
}

// The row names become part of the test names, where GoogleTest accepts no spaces, hence the
// run-together words.
INSTANTIATE_TEST_SUITE_P(Cuts, PurchaseSave,
                         ::testing::Values(CutShort{"NoCommitReachesTheFile", 0},
                                           CutShort{"OnlyTheFirstCommitDoes", 1},
                                           CutShort{"OnlyTheFirstTwoDo", 2}, CutShort{"EveryCommitDoes", -1}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace screens_test
