#include "shell/RatePromptDialog.h"

#include <cstdint>
#include <vector>

#include "platform/app/Application.h"
#include "platform/io/Settings.h"
#include "platform/objects/FindObject.h"
#include "platform/render/Draw2D.h"
#include "platform/ui/Button.h"
#include "platform/ui/Text.h"
#include "platform/ui/UIElementManager.h"
#include "services/UISafeControl.h"

namespace {
// Length in bytes of the UTF-8 sequence that starts with `lead`.
size_t SequenceLength(unsigned char lead) {
    if (lead < 0x80) return 1;
    if ((lead >> 5) == 0x6) return 2;
    if ((lead >> 4) == 0xe) return 3;
    if ((lead >> 3) == 0x1e) return 4;
    return 1;  // a stray byte stands for itself
}

// Marks that must not begin a line.
bool IsClosingMark(const std::string& ch) {
    static const char* const marks[] = {"。", "、", "！", "？", "」", "』", "）", "ー", "ッ",
                                        "っ", "ャ", "ゃ", "ュ", "ゅ", "ョ", "ょ", "…"};
    for (const char* m : marks)
        if (ch == m) return true;
    return false;
}

// The script of one Japanese character, for finding where a line may break.
enum class Script { Other, Hiragana, Katakana, Kanji, Punctuation };

uint32_t CodePoint(const std::string& ch) {
    const auto b = [&ch](size_t i) { return static_cast<uint32_t>(static_cast<unsigned char>(ch[i])); };
    if (ch.size() == 3) return ((b(0) & 0x0f) << 12) | ((b(1) & 0x3f) << 6) | (b(2) & 0x3f);
    if (ch.size() == 2) return ((b(0) & 0x1f) << 6) | (b(1) & 0x3f);
    return ch.empty() ? 0 : b(0);
}

Script ScriptOf(const std::string& ch) {
    const uint32_t c = CodePoint(ch);
    if (c >= 0x3041 && c <= 0x309f) return Script::Hiragana;
    if ((c >= 0x30a0 && c <= 0x30ff) || (c >= 0x31f0 && c <= 0x31ff)) return Script::Katakana;
    if ((c >= 0x4e00 && c <= 0x9fff) || (c >= 0x3400 && c <= 0x4dbf) || c == 0x3005) return Script::Kanji;
    if ((c >= 0x3000 && c <= 0x303f) || (c >= 0xff01 && c <= 0xff0f) || c == 0xff1f)
        return Script::Punctuation;
    return Script::Other;
}

bool IsOpeningMark(const std::string& ch) { return ch == "「" || ch == "『" || ch == "（"; }
// An honorific prefix belongs to the word it stands before.
bool IsPrefix(const std::string& ch) { return ch == "ご" || ch == "お"; }

// Whether a line may break between Japanese characters `a` and `b` (with `next` after `b`, or empty): after
// punctuation, before an opening mark, and where a word of kanji or katakana starts after kana (a
// particle or an ending closes the word before it). Never inside a run of one script, nor between a kanji
// stem and its kana ending.
bool MayBreakBetween(const std::string& a, const std::string& b, const std::string& next) {
    if (IsClosingMark(b)) return false;
    const Script sa = ScriptOf(a), sb = ScriptOf(b);
    if (sa == Script::Other || sb == Script::Other) return true;
    if (sa == Script::Punctuation || IsOpeningMark(b)) return true;
    if (sb == Script::Hiragana)
        return IsPrefix(b) && sa == Script::Hiragana && ScriptOf(next) == Script::Kanji;
    if (sa == Script::Hiragana) return !IsPrefix(a) || sb != Script::Kanji;
    return sa != sb && sb != Script::Punctuation;
}

float Measure(const std::string& text, float fontSize) {
    float w = Draw2D::MeasureText(text, fontSize).x;
    if (w > 0.0f) return w;
    // No font to measure with: a fair estimate, Latin about half as wide as Japanese.
    float est = 0.0f;
    for (size_t i = 0; i < text.size(); i += SequenceLength(static_cast<unsigned char>(text[i])))
        est += static_cast<unsigned char>(text[i]) < 0x80 ? 0.55f * fontSize : fontSize;
    return est;
}

struct Atom {
    std::string text;
    bool spaceBefore = false;
    bool lineBreak = false;
};

std::vector<Atom> SplitAtoms(const std::string& text) {
    std::vector<Atom> atoms;
    bool space = false;
    for (size_t i = 0; i < text.size();) {
        const unsigned char c = static_cast<unsigned char>(text[i]);
        if (c == ' ') {
            space = true;
            ++i;
            continue;
        }
        if (c == '\n') {
            atoms.push_back(Atom{"", false, true});
            space = false;
            ++i;
            continue;
        }
        std::string piece;
        if (c < 0x80) {
            // A Latin word runs to the next space or break.
            size_t j = i;
            while (j < text.size() && text[j] != ' ' && text[j] != '\n' &&
                   static_cast<unsigned char>(text[j]) < 0x80)
                ++j;
            piece = text.substr(i, j - i);
            i = j;
        } else {
            size_t len = SequenceLength(c);
            piece = text.substr(i, len);
            i += len;
            if (IsClosingMark(piece) && !space && !atoms.empty() && !atoms.back().lineBreak) {
                atoms.back().text += piece;
                continue;
            }
        }
        atoms.push_back(Atom{piece, space, false});
        space = false;
    }
    return atoms;
}

// The characters of one atom, each a UTF-8 sequence.
std::vector<std::string> Characters(const std::string& text) {
    std::vector<std::string> out;
    for (size_t i = 0; i < text.size();) {
        const size_t len = SequenceLength(static_cast<unsigned char>(text[i]));
        out.push_back(text.substr(i, len));
        i += len;
    }
    return out;
}

// Japanese characters joined into the runs between which a line may break.
std::vector<Atom> GroupWords(std::vector<Atom> atoms) {
    std::vector<Atom> out;
    for (size_t i = 0; i < atoms.size(); ++i) {
        Atom& a = atoms[i];
        const bool japanese = !a.text.empty() && static_cast<unsigned char>(a.text[0]) >= 0x80;
        if (!out.empty() && japanese && !a.spaceBefore && !a.lineBreak && !out.back().lineBreak &&
            !out.back().text.empty() && static_cast<unsigned char>(out.back().text[0]) >= 0x80) {
            const std::vector<std::string> before = Characters(out.back().text), here = Characters(a.text);
            const std::string next = i + 1 < atoms.size() && !atoms[i + 1].spaceBefore
                                         ? Characters(atoms[i + 1].text).front()
                                         : std::string();
            if (!MayBreakBetween(before.back(), here.front(), here.size() > 1 ? here[1] : next)) {
                out.back().text += a.text;
                continue;
            }
        }
        out.push_back(std::move(a));
    }
    return out;
}
}  // namespace

std::string RatePromptDialog::WrapText(const std::string& text, float width, float fontSize) {
    std::string out, line;
    auto flush = [&out, &line] {
        if (!out.empty()) out += '\n';
        out += line;
        line.clear();
    };
    bool any = false;
    // A word too wide for a line on its own goes back to breaking between its characters.
    std::vector<Atom> atoms;
    for (Atom& a : GroupWords(SplitAtoms(text))) {
        if (!a.lineBreak && static_cast<unsigned char>(a.text.empty() ? 0 : a.text[0]) >= 0x80 &&
            Measure(a.text, fontSize) > width) {
            std::vector<Atom> pieces = SplitAtoms(a.text);
            if (!pieces.empty()) pieces.front().spaceBefore = a.spaceBefore;
            for (Atom& piece : pieces) atoms.push_back(std::move(piece));
        } else {
            atoms.push_back(std::move(a));
        }
    }
    for (const Atom& a : atoms) {
        if (a.lineBreak) {
            flush();
            any = true;
            continue;
        }
        std::string candidate = line.empty() ? a.text : line + (a.spaceBefore ? " " : "") + a.text;
        if (!line.empty() && Measure(candidate, fontSize) > width) {
            flush();
            line = a.text;
        } else {
            line = std::move(candidate);
        }
        any = true;
    }
    if (any && (!line.empty() || !out.empty())) flush();
    return out;
}

bool RatePromptDialog::Request(const RatePrompt::Texts& texts) {
    RatePromptDialog* dialog = FindFirstActive<RatePromptDialog>();
    if (!dialog || dialog->IsVisible()) return false;
    if (!RatePrompt::Instance().Show(texts)) return false;
    dialog->Open(texts);
    return true;
}

void RatePromptDialog::Awake() {
    ViewBehaviour::Awake();
    if (_parts.rate) _parts.rate->AddOnClick([this] { Answer(RatePrompt::Answer::Rated); });
    if (_parts.later) _parts.later->AddOnClick([this] { Answer(RatePrompt::Answer::Later); });
    if (_parts.refuse) _parts.refuse->AddOnClick([this] { Answer(RatePrompt::Answer::Refused); });
}

void RatePromptDialog::Open(const RatePrompt::Texts& texts) {
    auto label = [](Button* button, const std::string& text) {
        if (!button) return;
        if (Text* t = button->GetComponentInChildren<Text>(true)) t->SetText(text);
    };
    if (_parts.title) _parts.title->SetText(texts.title);
    if (_parts.message) _parts.message->SetText(WrapText(texts.message, MessageWidth, MessageFontSize));
    label(_parts.rate, texts.rate);
    label(_parts.later, texts.later);
    label(_parts.refuse, texts.refuse);
    Show();
}

void RatePromptDialog::OnShow() {
    UIElementManager::Show(ElementName, ElementCategory);
    for (Button* b : {_parts.rate, _parts.later, _parts.refuse}) UISafeControl::SetButtonEnable(b, true);
}

void RatePromptDialog::OnHide() {
    UIElementManager::Hide(ElementName, ElementCategory);
    for (Button* b : {_parts.rate, _parts.later, _parts.refuse}) UISafeControl::SetButtonEnable(b, false);
}

bool RatePromptDialog::OnBackButtonPressed() {
    // Like dismissing the phone's prompt: ask again some other time.
    Answer(RatePrompt::Answer::Later);
    return true;
}

void RatePromptDialog::Answer(RatePrompt::Answer answer) {
    if (!IsVisible()) return;
    Hide();
    RatePrompt::Instance().Answered(answer);
    if (answer == RatePrompt::Answer::Rated) {
        const std::string store = Settings::Get("StoreUrl");
        if (!store.empty()) Application::OpenURL(store);
    }
}
