/*
 * Loads the player's name for the lobby, saves a new one, and opens other scenes. awake copies the
 * stored name into the static username, the labels and the field; SaveTxt carries the field's text
 * back to the store and the saved-name label. A save closes the profile dialog only when something
 * was typed.
 */
#include "lobby/main_menu.h"

#include "lobby/profile_dialog.h"
#include "state/wallet.h"
#include "platform/engine.h"
#include "platform/log.h"
#include "platform/text_util.h"


void MainMenu::awake() {
    if (InputField) {
        InputField->text = engine::toUpperUnicode(InputField->text);
        // The label follows what is typed.
        InputField->onValueChanged = [this](const std::string& typed) {
            if (fildtxt) fildtxt->setText(typed);
        };
        // Enter saves as the save button does.
        InputField->onSubmit = [this](const std::string&) { SaveTxt(); };
    }
    if (wallet::has(wallet::keys::username)) {
        username = wallet::storedName();
        if (txt) txt->setText(username);
        if (fildtxt) fildtxt->setText(username);
        // The field holds the saved name, so saving without editing keeps it.
        if (InputField) InputField->text = username;
    } else {
        // Only username and the field's label get the default; nothing is written to the store
        // here.
        username = std::string(wallet::kNameInEntry);
        if (fildtxt) fildtxt->setText(username);
    }
}

void MainMenu::start() {
    auto& eng = engine::Engine::instance();
    if (mSratchButton) mSratchButton->setActive(eng.hasScene("Sratch"));
    if (mHighLowButton) mHighLowButton->setActive(eng.hasScene("HighLow"));
}

void MainMenu::update() {
    // Repeated every frame because the labels can be given new text at any time, as each typed
    // letter does through onValueChanged.
    txtCapitals_.keep(txt);
    fildtxtCapitals_.keep(fildtxt);
}

void MainMenu::SaveTxt() {
    // A missing field counts as empty: the default name is stored, the warning shows and the
    // dialog stays open.
    const std::string typed = InputField ? InputField->text : std::string();
    // Only an empty field is refused; anything typed is stored as it is.
    if (typed.empty()) {
        if (fildtxt) fildtxt->setText("YOU");
        username = std::string(wallet::kNameInEntry);
        wallet::write(wallet::keys::username, username);
        engine::Log::write("Main Input Empty");
        if (txt) txt->setText("You");
        if (invalidtxt) invalidtxt->setActive(true);
        return;
    }
    engine::Log::write("Text has been entered");
    username = typed;
    wallet::write(wallet::keys::username, username);
    if (txt) txt->setText(wallet::storedName());
    if (invalidtxt) invalidtxt->setActive(false);
    if (mProfileDialog) mProfileDialog->hide();
}

void MainMenu::Sratch() { engine::Engine::instance().loadScene("Sratch"); }

void MainMenu::highLow() {
    if (Loading) Loading->setActive(true);
    engine::Engine::instance().loadScene("HighLow");
}

void MainMenu::ChangeScen() { engine::Engine::instance().loadScene("TitleScene"); }
