#pragma once
// The scratch card scene's controller, its scratch-off cover and the small pieces around
// them. A card costs 2 diamonds or a video; it pays once, by COLLECT or by DOUBLE (a video).
#include <vector>

#include "ads/ad_reward_manager.h"
#include "platform/audio.h"
#include "platform/node.h"
#include "platform/routine.h"
#include "platform/ui.h"
#include "rewards/scratch_rules.h"

class ParticleBurst;

class Scratch_Manager : public engine::ComponentOf<Scratch_Manager> {
public:
    // The registered controller; a new one registers when none is, or the registered one is gone.
    static inline Scratch_Manager* Instance = nullptr;

    std::vector<engine::Image*> sp;            // face renderers; the first decides the prize
    std::vector<engine::Picture> Rewardimg;    // the five faces, in prize order
    std::vector<engine::Button*> btn;          // the cards to pick from
    std::vector<engine::Node*> cardchild;      // every object tagged "Card1", collected each frame
    engine::Node* scratch = nullptr;           // the scratch surface
    engine::Node* RewardPenal = nullptr;
    engine::Node* ScratchHear = nullptr;
    engine::Node* blckpenal = nullptr;
    engine::Node* btncollect = nullptr;
    engine::Button* cltbtn = nullptr;
    engine::Text* btntxt = nullptr;
    engine::Node* dubblebtn = nullptr;         // DOUBLE: a video for twice the prize
    engine::Node* playbtn = nullptr;
    engine::Node* videobtn = nullptr;
    engine::Node* or_ = nullptr;               // the label between the play and video buttons
    engine::Text* distxt = nullptr;
    engine::Text* cointxt = nullptr;
    engine::Text* shopcointxt = nullptr;
    engine::Text* Daimontxt = nullptr;
    ParticleBurst* ps = nullptr;
    engine::AudioSource* ad = nullptr;
    engine::AudioClip winClip;
    engine::Node* Loading = nullptr;

    void awake() override;
    void start() override;
    void update() override;
    void onDestroy() override;

    void PlayScratchGame();
    void Scratchad();
    void VideoCallback();
    void OpenScartch();
    void Collect_coin();
    // The double collect; paid through the "DubbleScratch" video.
    void DubbleReward();
    void DubbleScratch();
    void ChangTxt();
    void CloseScratch();
    // The cover is off: the collect area shows.
    void reveal();

    // The face the first renderer shows (0-4), or -1.
    int face() const;
    bool paid() const { return payout_.paid(); }

private:
    void lock();
    void unlock();
    void drawFaces();
    engine::Routine closeLater();

    scratch::Payout payout_;
    bool closing_ = false;
    AdRewardManager::GrantHandle videoGrant_, doubleGrant_;
    engine::Routines routines;
};

// The scratch-off cover: a grid of cells over the card; while the finger is down each frame
// stamps the cells under it clear. Its node carries an Image (the cover) and a BoxBounds. The card is revealed 4 s after the first touch, however
// little was scratched.
class ScratchCardEffect : public engine::ComponentOf<ScratchCardEffect> {
public:
    static constexpr int kColumns = 45, kRows = 30;
    static constexpr float kStampRadius = 30;

    engine::Node* btncollect = nullptr;
    bool ISpressd = false;

    void awake() override;
    void update() override;
    void onDisable() override { ISpressd = false; }

    // Clears the cells within the stamp's reach of a point in the cover's own units.
    void stamp(engine::Vec2 local);
    int stamps() const { return stamps_; }
    // Share of the cover already cleared (0 to 1).
    float cleared() const;
    bool revealScheduled() const { return scheduled_; }

private:
    engine::Routine revealLater();
    void paintCell(int col, int row, bool covered);

    std::shared_ptr<engine::PixelImage> cover_;
    std::vector<bool> cells_;
    int stamps_ = 0;
    bool scheduled_ = false;
    engine::Routines routines;
};

// Each time its object is enabled, the scratch controller refreshes the collect caption.
class OnEneblePenal : public engine::ComponentOf<OnEneblePenal> {
public:
    void onEnable() override;
};

// The combined counter: chips from the store, diamonds from the working balance.
class textmashcoindiamond : public engine::ComponentOf<textmashcoindiamond> {
public:
    engine::Text* coin = nullptr;
    engine::Text* diamond = nullptr;
    void update() override;
};
