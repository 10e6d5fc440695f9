#pragma once
#include <array>
#include <functional>
#include <string>

#include "platform/tween.h"
#include "platform/ui.h"
#include "presentation/dialogs.h"

// What the win and loss dialogs share: the two teams, the game's four counts, the wallet as
// stored, two alternative button rows and a coins picture that can wobble.
class ResultDialog : public DialogPanel {
public:
    // One step of the coins wobble: turn about z to `angle` (absolute, the short way).
    struct WobbleStep {
        float angle;
        double seconds;
        engine::Ease ease;
    };
    static constexpr double kFirstWobbleWait = 0.3;
    static constexpr std::array<WobbleStep, 7> kWobbleSteps{{
        {-15, 0.3, engine::Ease::Default},
        {15, 0.1, engine::Ease::Default},
        {-10, 0.1, engine::Ease::InOutBounce},
        {10, 0.1, engine::Ease::Default},
        {-5, 0.2, engine::Ease::InOutBounce},
        {5, 0.2, engine::Ease::InOutBounce},
        {0, 0.1, engine::Ease::InOutBounce},
    }};

    // Set by the table before show().
    int mOurScore = 0, mTheirScore = 0;   // hands
    int mOurMindi = 0, mTheirMindi = 0;   // mindis

    engine::Node* mDialog = nullptr;
    engine::Text* mOurMindiScore = nullptr;
    engine::Text* mTheirMindiScore = nullptr;
    engine::Text* mOurHandScore = nullptr;
    engine::Text* mTheirHandScore = nullptr;
    engine::Node* mCoinsImage = nullptr;
    engine::Node* mSingleRow = nullptr;
    engine::Node* mDoubleRow = nullptr;
    engine::Text* PlayerOneAndThree = nullptr;  // the opponents
    engine::Text* PlayerTowAndFour = nullptr;   // the player and the partner
    engine::Node* mRewardBtn = nullptr;

    // Names of seats 1, 2 and 3 as the opponent chooser left them; read once the scene's
    // objects all exist. Empty: the team labels stay as laid out.
    std::function<std::array<std::string, 3>()> opponentNames;
    // The player's name as the seat shows it; empty: the stored name.
    std::function<std::string()> playerName;
    // Whether the network is reachable (the wobble and the double row need it).
    std::function<bool()> networkReachable;

    engine::Node* panel() const override { return mDialog; }

    void start() override { setTeamLabels(); }
    // The wallet texts show the stored balances.
    void update() override;

    // The result display the table uses: counts, single row, slide in, then the wobble offer.
    void show();
    // The same texts and slide; the row follows advert availability; nothing after the slide.
    void show(const std::string& title, const std::string& message);
    void hide();
    void close() { hide(); }
    void onOk() { hide(); }

    // Starts the wobble when a reward advert can be shown.
    void animateRewardAdBtn();
    // The endless wobble of the coins: first wait, the steps, then again after the repeat wait.
    // Hiding the panel does not stop it; a second start while one runs does nothing.
    void startWobble(double firstWait);
    bool wobbling() const { return wobble_ && wobble_->isActive(); }
    void stopWobble();

    // Also at every show: the seats' names may have changed since the dialog was made.
    void setTeamLabels();

    virtual double wobbleRepeatWait() const = 0;

protected:
    virtual engine::Text* coinText() const = 0;
    virtual engine::Text* diamondText() const = 0;
    virtual void counted() {}  // show() of the table's result display

private:
    bool rewardAdReady() const;
    void fillCounts();
    void appendWobbleSteps(engine::Tween& sequence) const;

    engine::TweenPtr wobble_;
};

// ---- Builders (shared by both dialogs) ----

struct ResultDialogSetup {
    // Buttons: the single row's "Panel/SingleRow/ContinueButton", and the double row's
    // "Panel/DoubleRow/ContinueButton" and "Panel/DoubleRow/RewardButton". Empty: close().
    std::function<void()> onContinue;
    std::function<void()> onReward;
    std::function<std::array<std::string, 3>()> opponentNames;
    std::function<bool()> networkReachable;
};

namespace result_dialog_detail {
// Lays out the panel of a result dialog on `root` and fills the shared fields; returns the two
// wallet texts for the dialog's own fields.
struct WalletTexts {
    engine::Text* chips;
    engine::Text* diamonds;
};
WalletTexts layout(engine::Node& root, ResultDialog& dialog, const std::string& title, ResultDialogSetup setup);
} // namespace result_dialog_detail
