#include "TForm1.h"

#include "error_text.h"
#include "exceptions.h"
#include "ui_TForm1.h"

#include <QApplication>
#include <QClipboard>
#include <QCloseEvent>
#include <QPointer>

TForm1* Form1 = nullptr;

namespace {

// Where the window opens: its outer top-left corner on the screen.
constexpr QPoint kStoredPosition(252, 362);

class QtEventPump : public modalsynth::EventPump {
public:
    void ProcessPendingEvents() override { QCoreApplication::processEvents(); }
};

std::unique_ptr<Ui::TForm1> SetUpUi(QWidget* form)
{
    auto ui = std::make_unique<Ui::TForm1>();
    ui->setupUi(form);
    return ui;
}

}  // namespace

TForm1::TForm1(const std::filesystem::path& parameterFile, QWidget* parent,
               std::unique_ptr<MessagePresenter> presenter)
    : QWidget(parent),
      ui_(SetUpUi(this)),
      presenter_(presenter ? std::move(presenter) : std::make_unique<BoxPresenter>()),
      log_(ui_->Memo1),
      engine_(parameterFile, log_)
{
    chart_ = std::make_unique<ModalChart>(ui_->Chart1->chart());

    popupMenu1_ = new QMenu(this);
    popupMenu1_->setObjectName(QStringLiteral("PopupMenu1"));
    popupMenu1_->addAction(ui_->N1);
    popupMenu1_->addAction(ui_->N2);

    // The layout is stored for a client area of the form's designed size.
    chartHeight_ = ui_->Chart1->height();
    memoTop_ = ui_->Memo1->y();
    memoBottomMargin_ = height() - ui_->Memo1->geometry().bottom() - 1;
    move(kStoredPosition);
    ui_->Button1->setFocus();
}

TForm1::~TForm1() = default;

template <typename Handler>
void TForm1::RunHandler(Handler&& handler)
{
    try {
        handler();
    } catch (const std::exception& error) {
        presenter_->ShowError(modalsynth::ErrorBoxText(error.what()));
    }
}

void TForm1::Button2Click()
{
    RunHandler([this] { engine_.CoefficientCommand(ui_->Edit1->text().toStdString(), *presenter_); });
}

void TForm1::Button1Click()
{
    // Nothing may change the parameters or alfa under a running sweep: the
    // buttons are off until it returns, and a close request waits for it.
    struct SweepGuard {
        TForm1& form;
        QPointer<QWidget> focused = QApplication::focusWidget();  // disabling a button moves it
        explicit SweepGuard(TForm1& f) : form(f)
        {
            form.sweepRunning_ = true;
            form.ui_->Button1->setEnabled(false);
            form.ui_->Button2->setEnabled(false);
        }
        ~SweepGuard()
        {
            form.ui_->Button1->setEnabled(true);
            form.ui_->Button2->setEnabled(true);
            if (focused)
                focused->setFocus();
            form.sweepRunning_ = false;
        }
    };
    {
        SweepGuard guard(*this);
        QtEventPump events;
        RunHandler([&] { engine_.SweepCommand(*chart_, events); });
    }
    if (closePending_)
        close();
}

void TForm1::Chart1ContextPopup(const QPoint& mousePos)
{
    popupMenu1_->exec(ui_->Chart1->mapToGlobal(mousePos));
}

void TForm1::N1Click()
{
    RunHandler([this] { QGuiApplication::clipboard()->setImage(RenderChartImage(ui_->Chart1)); });
}

void TForm1::N2Click()
{
    RunHandler([this] { QGuiApplication::clipboard()->setImage(grab().toImage()); });
}

void TForm1::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    ui_->Chart1->setGeometry(0, 0, width(), chartHeight_);
    ui_->Memo1->setGeometry(0, memoTop_, width(), std::max(0, height() - memoTop_ - memoBottomMargin_));
}

void TForm1::closeEvent(QCloseEvent* event)
{
    if (sweepRunning_) {
        closePending_ = true;
        event->ignore();
        return;
    }
    QWidget::closeEvent(event);
}
