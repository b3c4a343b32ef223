#include "response_window.h"

#include "alfa_text.h"
#include "message_presenter.h"
#include "number_text.h"
#include "file_store.h"
#include "parameter_text.h"
#include "report_text.h"
#include "step_response.h"
#include "thinned_curve.h"

#include <QApplication>
#include <QClipboard>
#include <QFileDialog>
#include <QHBoxLayout>
#include <QMessageBox>
#include <QVBoxLayout>
#include <QWheelEvent>

#include <cmath>

namespace {

constexpr int kSliderSteps = 1000;

QString Lines(const std::vector<std::string>& lines)
{
    QStringList text;
    for (const std::string& line : lines)
        text << QString::fromStdString(line);
    return text.join('\n');
}

// The trajectory of a run kept for drawing: thinned curves of y, z2 and u.
class CurveCollector : public modalsynth::analysis::TrajectorySink {
public:
    void Row(const modalsynth::analysis::TrajectoryRow& row) override
    {
        y.Add({row.t, row.y});
        z2.Add({row.t, row.z2});
        u.Add({row.t, row.u});
    }
    ThinnedCurve y, z2, u;
};

}  // namespace

// What a job hands to the window's thread.
struct ResponseWindow::Result {
    unsigned generation;
    float alfa;
    std::shared_ptr<const modalsynth::analysis::DesignReport> report;  // empty when the coefficients faulted
    std::string fault;
    std::shared_ptr<const CurveCollector> curves;
};

ResponseWindow::ResponseWindow(QWidget* parent) : QWidget(parent, Qt::Window)
{
    setObjectName(QStringLiteral("ResponseWindow"));
    setWindowTitle(QStringLiteral("Переходный процесс"));
    resize(900, 700);
    auto* layout = new QVBoxLayout(this);

    auto* controls = new QHBoxLayout;
    controls->addWidget(new QLabel(QStringLiteral("alfa:"), this));
    alfaEdit_ = new QLineEdit(this);
    alfaEdit_->setObjectName(QStringLiteral("alfaEdit"));
    alfaEdit_->setMaximumWidth(120);
    controls->addWidget(alfaEdit_);
    slider_ = new QSlider(Qt::Horizontal, this);
    slider_->setObjectName(QStringLiteral("alfaSlider"));
    slider_->setRange(0, kSliderSteps - 1);
    controls->addWidget(slider_, 1);
    range_ = new QLabel(this);
    controls->addWidget(range_);
    layout->addLayout(controls);

    auto* charts = new QHBoxLayout;
    responseView_ = new QChartView(this);
    responseView_->setObjectName(QStringLiteral("responseChart"));
    responseView_->setMinimumSize(520, 340);
    response_ = std::make_unique<ResponseChart>(responseView_->chart());
    poleView_ = new QChartView(this);
    poleView_->setObjectName(QStringLiteral("poleMap"));
    poleView_->setMinimumSize(300, 340);
    poleMap_ = std::make_unique<PoleMapChart>(poleView_->chart());
    poleView_->viewport()->installEventFilter(this);
    dominantPoles_ = new QCheckBox(QStringLiteral("Доминирующие полюса"), this);
    dominantPoles_->setObjectName(QStringLiteral("dominantPoles"));
    connect(dominantPoles_, &QCheckBox::toggled, this, [this](bool dominant) {
        poleMap_->SetFit(dominant ? PoleMapChart::Fit::DominantPoles : PoleMapChart::Fit::AllPoles);
    });
    auto* poles = new QVBoxLayout;
    poles->addWidget(poleView_, 1);
    poles->addWidget(dominantPoles_);
    charts->addWidget(responseView_, 3);
    charts->addLayout(poles, 2);
    layout->addLayout(charts, 1);

    report_ = new QPlainTextEdit(this);
    report_->setObjectName(QStringLiteral("report"));
    report_->setReadOnly(true);
    report_->setMinimumHeight(200);
    layout->addWidget(report_);
    status_ = new QLabel(this);
    status_->setObjectName(QStringLiteral("status"));
    layout->addWidget(status_);

    chartMenu_ = new QMenu(this);
    chartMenu_->addAction(QStringLiteral("Скопировать график в буфер"), this, &ResponseWindow::CopyChart);
    for (const auto& [format, name] : {std::pair(PictureFormat::Png, QStringLiteral("PNG")),
                                       std::pair(PictureFormat::Svg, QStringLiteral("SVG"))}) {
        chartMenu_->addAction(QStringLiteral("Сохранить как %1…").arg(name), this, [this, format, name] {
            const QString path = QFileDialog::getSaveFileName(this, QString(), ResponsePictureName(shownAlfa_, name.toLower()),
                                                              QStringLiteral("%1 (*.%2)").arg(name, name.toLower()));
            if (!path.isEmpty())
                SaveChart(path.toStdString(), format);
        });
    }
    responseView_->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(responseView_, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& at) { chartMenu_->exec(responseView_->mapToGlobal(at)); });

    connect(slider_, &QSlider::valueChanged, this, [this](int step) {
        const double alfa = model_.alfa1 + (static_cast<double>(model_.alfa2) - model_.alfa1) * step / kSliderSteps;
        alfaEdit_->setText(QString::fromStdString(modalsynth::RegionalText(static_cast<float>(alfa),
                                                                           modalsynth::DecimalSeparator())));
        Request(static_cast<float>(alfa));
    });
    connect(alfaEdit_, &QLineEdit::returnPressed, this, &ResponseWindow::TypedAlfa);
}

ResponseWindow::~ResponseWindow() = default;

void ResponseWindow::ShowDesign(const modalsynth::ModelParameters& model, float alfa)
{
    model_ = model;
    range_->setText(QStringLiteral("[%1; %2)").arg(model.alfa1).arg(model.alfa2));
    const double span = static_cast<double>(model.alfa2) - model.alfa1;
    {
        const QSignalBlocker quiet(slider_);
        slider_->setEnabled(span > 0);
        slider_->setValue(span > 0 ? std::clamp(static_cast<int>(std::lround((alfa - model.alfa1) / span * kSliderSteps)),
                                                0, kSliderSteps - 1)
                                   : 0);
    }
    alfaEdit_->setText(QString::fromStdString(modalsynth::RegionalText(alfa, modalsynth::DecimalSeparator())));
    Request(alfa);
}

void ResponseWindow::TypedAlfa()
{
    const auto typed = modalsynth::TextToExtended(alfaEdit_->text().toStdString(), modalsynth::DecimalSeparator());
    if (typed.status != modalsynth::RealStatus::Ok || std::fabs(typed.value) > 3.4e38L) {
        status_->setText(QStringLiteral("Надо указать степень устойчивости"));
        return;
    }
    Request(static_cast<float>(typed.value));
}

void ResponseWindow::Request(float alfa)
{
    const unsigned generation = ++pendingGeneration_;
    status_->setText(QStringLiteral("Расчет для alfa=%1…").arg(alfa));
    const modalsynth::ModelParameters model = model_;
    runner_.Submit([this, generation, alfa, model](std::stop_token stop) {
        Result result{generation, alfa, nullptr, {}, nullptr};
        auto curves = std::make_shared<CurveCollector>();
        try {
            result.report = std::make_shared<modalsynth::analysis::DesignReport>(
                modalsynth::analysis::AnalyseDesign(model, alfa, curves.get(), stop));
        } catch (const modalsynth::RunCancelled&) {
            return;  // a newer alfa has come
        } catch (const std::exception& fault) {
            result.fault = fault.what();
        }
        result.curves = std::move(curves);
        QMetaObject::invokeMethod(this, [this, result] { Show(result); }, Qt::QueuedConnection);
    });
}

void ResponseWindow::Show(const Result& result)
{
    if (result.generation < shownGeneration_)
        return;
    shownGeneration_ = result.generation;
    shownAlfa_ = result.alfa;
    ++shownCount_;
    if (!result.report) {
        status_->setText(QStringLiteral("alfa=%1: ").arg(result.alfa) + QString::fromStdString(result.fault));
        return;
    }
    const modalsynth::analysis::DesignReport& report = *result.report;
    response_->Clear(model_.u0, AlfaText(result.alfa, modalsynth::DecimalSeparator()));
    response_->Show(result.curves->y, result.curves->z2, result.curves->u);
    poleMap_->Show(report);
    report_->setPlainText(Lines(modalsynth::analysis::ReportLines(report)));
    status_->setText(Busy() ? status_->text() : QString());
}

void ResponseWindow::CopyChart()
{
    QGuiApplication::clipboard()->setImage(RenderChartImage(responseView_));
}

void ResponseWindow::SaveChart(const std::filesystem::path& path, PictureFormat format)
{
    const QByteArray bytes = ChartPicture(responseView_, format);
    try {
        modalsynth::WriteFileAtomically(path, std::string_view(bytes.constData(), static_cast<std::size_t>(bytes.size())));
    } catch (const std::exception& error) {
        QMessageBox::critical(this, kApplicationTitle, QString::fromStdString(error.what()));
    }
}

bool ResponseWindow::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == poleView_->viewport() && event->type() == QEvent::Wheel) {
        const auto* wheel = static_cast<QWheelEvent*>(event);
        // One notch (120) zooms by a quarter.
        poleMap_->ZoomAt(poleView_->mapToScene(wheel->position().toPoint()),
                         std::pow(1.25, wheel->angleDelta().y() / 120.0));
        return true;
    }
    return QWidget::eventFilter(watched, event);
}
