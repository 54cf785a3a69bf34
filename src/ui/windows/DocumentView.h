// The conceptual-model document of the numeric output window: an HTML page with its figure.
#pragma once

#include "ui/figures/LinkedViewer.h"

class QTextBrowser;

namespace kestrava::ui {

class DocumentView : public LinkedViewer {
    Q_OBJECT
public:
    explicit DocumentView(QWidget* parent = nullptr);
    QTextBrowser* browser() const { return browser_; }

protected:
    void load(const std::filesystem::path& file) override;

private:
    QTextBrowser* browser_;
};

}  // namespace kestrava::ui
