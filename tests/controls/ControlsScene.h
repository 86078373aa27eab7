#pragma once

#include "controls/PatientManager.h"
#include "controls/ResponseButtonBehavior.h"
#include "controls/ResponseManager.h"
#include "link/NetworkController.h"
#include "platform/net/NetworkIdentity.h"
#include "platform/runtime/RuntimeTestSupport.h"
#include "platform/ui/Button.h"
#include "platform/ui/CanvasGroup.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Text.h"
#include "records/CharactersToLoad.h"
#include "ui/PanelHandler.h"

#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace orvane::testing {

// A patient list as the controller sends it: (patient name, model name) pairs, in order.
inline std::shared_ptr<CharactersToLoad>
Patients(const std::vector<std::pair<std::string, std::string>>& rows) {
    auto list = std::make_shared<CharacterList>();
    for (const auto& [name, model] : rows) {
        auto patient = std::make_shared<CharacterToLoad>();
        patient->patientName = name;
        patient->modelName = model;
        list->push_back(std::move(patient));
    }
    return std::make_shared<CharactersToLoad>(std::move(list));
}

// The operator controls on a small canvas: the board with its response button template and list,
// the selector with its patient button template (click bound to ChangeActivePatient and
// ForceUpdateButtons with the button's own label), list, backdrop, panel and header, and the
// character information label tagged "CID".
struct ControlsScene {
    ManualWorld world;
    Scene& scene = world.scene;
    GameObject& canvas = UiObject("Canvas");

    Text& characterInformation = Label("CharacterInformation", canvas, "Anna, 34");

    GameObject& responseList = UiObject("ResponseList", &canvas);
    GameObject& responseTemplate = UiObject("ResponseButton", &canvas);
    GameObject& board = scene.CreateGameObject("ResponseManager");
    ResponseManager& responseManager = board.AddComponent<ResponseManager>();

    GameObject& patientList = UiObject("PatientList", &canvas);
    GameObject& patientTemplate = UiObject("PatientButton", &patientList);
    GameObject& backdrop = UiObject("Backdrop", &canvas);
    GameObject& panel = UiObject("PatientPanel", &canvas);
    Text& header = Label("Header", canvas, "Select a patient");
    GameObject& selector = scene.CreateGameObject("PatientManager");
    PatientManager& patientManager = selector.AddComponent<PatientManager>();

    ControlsScene() {
        characterInformation.gameObject().SetTag("CID");

        auto& responseButton = responseTemplate.AddComponent<Button>();
        auto& press = responseTemplate.AddComponent<ResponseButtonBehavior>();
        responseButton.onClick.AddPersistentListener(press, "OnPressButton");
        Label("Label", responseTemplate, "");
        responseTemplate.GetComponent<RectTransform>()->anchoredPosition = {30, -40};
        responseTemplate.GetComponent<RectTransform>()->localScale = {2, 2, 2};
        responseTemplate.SetActive(false);
        responseList.GetComponent<RectTransform>()->anchoredPosition = {5, 5};
        responseManager.responseButtonTemplate = &responseTemplate;
        responseManager.parentTransformForInstantiation = responseList.GetComponent<RectTransform>();

        auto& patientButton = patientTemplate.AddComponent<Button>();
        Text& patientLabel = Label("Label", patientTemplate, "");
        patientButton.onClick.AddPersistentListener(patientManager, "ChangeActivePatient", patientLabel);
        patientButton.onClick.AddPersistentListener(responseManager, "ForceUpdateButtons", patientLabel);
        patientTemplate.SetActive(false);

        backdrop.SetActive(false);
        panel.AddComponent<CanvasGroup>();
        panel.AddComponent<PanelHandler>();
        panel.SetActive(false);
        patientManager.patientSelectBtnTemplate = &patientTemplate;
        patientManager.contentContainer = &patientList;
        patientManager.blackBackdrop = &backdrop;
        patientManager.patientPanel = &panel;
        patientManager.patientNameText = &header;
    }

    // A player object of another client: tagged "Network", with a controller that is not this
    // remote's own, so nothing may be sent through it.
    NetworkController& AddOtherPlayer() {
        GameObject& player = scene.CreateGameObject("Player(Clone)");
        player.SetTag("Network");
        player.AddComponent<NetworkIdentity>();
        return player.AddComponent<NetworkController>();
    }

    // The response buttons' labels and their data, in board order.
    std::vector<std::string> ButtonLabels() const {
        std::vector<std::string> labels;
        for (const auto& button : responseManager.responseButtons)
            labels.push_back(button->GetComponentInChildren<Text>(true)->text);
        return labels;
    }
    std::vector<std::string> ButtonResponses() const {
        std::vector<std::string> texts;
        for (const auto& button : responseManager.responseButtons)
            texts.push_back(button->GetComponent<ButtonMetaData>()->dataForControllerCannedResponse);
        return texts;
    }
    // The names shown on the patient list's children, in order (the template included).
    std::vector<std::string> PatientListNames() const {
        std::vector<std::string> names;
        for (const GameObject* child : patientList.Children())
            names.push_back(child->name() + ":" + child->GetComponentInChildren<Text>(true)->text);
        return names;
    }

private:
    GameObject& UiObject(std::string name, GameObject* parent = nullptr) {
        GameObject& object = scene.CreateGameObject(std::move(name), parent);
        object.AddComponent<RectTransform>();
        return object;
    }
    Text& Label(std::string name, GameObject& parent, std::string text) {
        auto& label = UiObject(std::move(name), &parent).AddComponent<Text>();
        label.text = std::move(text);
        return label;
    }
};

} // namespace orvane::testing
