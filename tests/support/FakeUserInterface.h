#pragma once

#include "app/UserInterface.h"

#include <deque>
#include <optional>
#include <string>
#include <vector>

namespace pairsheet::test {

// Answers the window's dialogs from queues and records every box it was asked to show.
// A dialog with no queued answer is cancelled; a question with none is answered "Ja", so a test
// that does not care about a question runs on as if none had been asked.
class FakeUserInterface : public UserInterface {
public:
    std::deque<std::optional<std::string>> openAnswers;
    std::deque<std::optional<std::string>> saveAnswers;
    int openDialogs = 0;
    int saveDialogs = 0;
    // The type of every save dialog's answer: a sheet per section, or one sheet.
    bool sheetPerSection = false;
    std::vector<std::string> messages;
    std::vector<std::string> errors;
    std::deque<bool> yesNoAnswers;
    std::vector<std::string> questions;
    // Answers of the options dialog, and the options it was opened with each time.
    std::deque<std::optional<OptionsChoice>> optionAnswers;
    std::vector<WindowOptions> optionsOffered;

    std::optional<std::string> openFileName() override {
        ++openDialogs;
        return next(openAnswers);
    }
    std::optional<std::string> saveFileName() override {
        ++saveDialogs;
        return next(saveAnswers);
    }
    bool sheetPerSectionChosen() const override { return sheetPerSection; }
    void showMessage(const std::string& text) override { messages.push_back(text); }
    void showError(const std::string& text) override { errors.push_back(text); }
    bool askYesNo(const std::string& question) override {
        questions.push_back(question);
        if (yesNoAnswers.empty())
            return true;
        const bool answer = yesNoAnswers.front();
        yesNoAnswers.pop_front();
        return answer;
    }

    std::optional<OptionsChoice> chooseOptions(const WindowOptions& current) override {
        optionsOffered.push_back(current);
        return next(optionAnswers);
    }

private:
    template <typename Answer>
    static std::optional<Answer> next(std::deque<std::optional<Answer>>& answers) {
        if (answers.empty())
            return std::nullopt;
        auto answer = answers.front();
        answers.pop_front();
        return answer;
    }
};

} // namespace pairsheet::test
