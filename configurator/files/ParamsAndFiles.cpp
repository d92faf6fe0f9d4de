#include "files/ParamsAndFiles.h"

#include "ui_TMainForm.h"
#include "ui_TSaveAsForm.h"

#include "elements/BaseClass.h"
#include "elements/ControlList.h"
#include "elements/RadioButton.h"
#include "elements/Range.h"
#include "files/MainWindowFiles.h"
#include "files/StandardInterfacesPanels.h"
#include "files/TSaveAsForm.h"
#include "files/core/ADFBlockSeam.h"
#include "files/core/ConfigFile.h"
#include "files/core/CrcTrailer.h"
#include "platform/Dialogs.h"
#include "platform/FileBytes.h"
#include "platform/FileStore.h"
#include "platform/Win1252.h"
#include "state/ADFFlags.h"
#include "state/Capabilities.h"
#include "state/ChangeFlags.h"
#include "state/CycleFlags.h"
#include "state/ProductGlobals.h"

#include <QDate>
#include <QMainWindow>

#include <algorithm>

ParamsAndFiles *ParamsAndFilesInstance = nullptr;

const char ADFTestDumpName[] = "ADFHexSendTest.dat";

namespace {

const char InfoCaption[] = "Info";
const char OtherProductQuestion[] = "Selected file is of different product, Want to continue ?";
const char ADFSizeQuestion[] = "ADF Buffer size of the file opened exceeds the current scanners ADF rule buffer size\n"
                               "\t\t\tDo you want to continue?";

// The payload length of the block before any scanner has answered and
// nothing has been decoded: room for every panel's sub-record.
constexpr int DefaultStandardInterfacesLength = 80;

// The elements that carry a setting; readers tell them by their type name.
bool HoldsSetting(BaseClass &element)
{
    const std::string type = element.GetType();
    return type == "check" || type == "radio" || type == "combo" || type == "range";
}

// A radio button goes into the image only while it is the checked one of
// its group.
bool TakenIntoImage(BaseClass &element)
{
    if (!HoldsSetting(element))
        return false;
    if (element.GetType() != "radio")
        return true;
    auto *radio = dynamic_cast<RadioButton *>(&element);
    return radio && radio->IsChecked();
}

// A memo's lines as a text list holds them: a line break at the very end
// opens no further line.
std::vector<std::string> NotesLines(const QString &text)
{
    std::vector<std::string> lines;
    if (text.isEmpty())
        return lines;
    QStringList parts = text.split('\n');
    if (parts.back().isEmpty())
        parts.removeLast();
    for (const QString &part : parts)
        lines.push_back(ToAnsi(part));
    return lines;
}

QString NotesText(const std::vector<std::string> &lines)
{
    QStringList parts;
    for (const std::string &line : lines)
        parts << FromAnsi(line);
    return parts.join('\n');
}

ProductIdentity RunningProduct()
{
    return {StyleSheetFileName, ProductRevision, ProductVariant1, ProductVariant2, ProductVariant3};
}

ConfigProductHeader ProductHeader()
{
    ConfigProductHeader header;
    header.generic = GenericStyleSheet;
    header.styleSheetFileName = StyleSheetFileName;
    header.revision = ProductRevision;
    header.variant1 = ProductVariant1;
    header.variant2 = ProductVariant2;
    header.variant3 = ProductVariant3;
    return header;
}

// What a file that is not opened must leave as it found it.
struct OpenSnapshot {
    QString fileName;
    QDate date;
    QString notes;
    QString caption;
    ImageBytes parameterImage;
    ImageBytes adfImage;
    ADFSizes sizes;
    bool notesModified = false;
};

} // namespace

bool DefaultADFOnlySelected()
{
    return false;
}

ConfigDate DefaultLocalToday()
{
    const QDate today = QDate::currentDate();
    return {today.day(), today.month(), today.year()};
}

bool (*ADFOnlySelected)() = DefaultADFOnlySelected;
ConfigDate (*LocalToday)() = DefaultLocalToday;

void ParamsAndFiles::ClearImages()
{
    parameterImage.clear();
    adfImage.clear();
}

bool ParamsAndFiles::StandardInterfacesShown() const
{
    if (!ui)
        return false;
    const int index = ui->ComOptionsPageControl->indexOf(ui->CorvaneTabSheet);
    return index >= 0 && ui->ComOptionsPageControl->isTabVisible(index);
}

int ParamsAndFiles::StandardInterfacesPayloadLength() const
{
    if (CapabilitiesReceived)
        return StandardInterfacesLength;
    // A block of length 0 (a file saved before any scanner answered) would
    // carry no panel at all.
    const int decoded = StandardInterfacesCodecInUse.DecodedPayloadLength();
    return decoded > 0 ? decoded : DefaultStandardInterfacesLength;
}

void ParamsAndFiles::BuildParameterImage(int flags, ImageBytes *copy)
{
    ClearImages();
    if (copy)
        copy->clear();
    if (flags & ParametersFlag) {
        if (ElementList)
            for (BaseClass *element : ElementList->Elements())
                if (TakenIntoImage(*element))
                    AppendParameterRecord(parameterImage, element->GetParam(), element->GetValue());
        if (StandardInterfacesShown()) {
            const int position = static_cast<int>(parameterImage.size());
            parameterImage.resize(parameterImage.size() + 6 + StandardInterfacesPayloadLength());
            EncodeStandardInterfaces(parameterImage.data(), static_cast<int>(parameterImage.size()), position);
        }
        if (copy)
            *copy = parameterImage;
    }
    if (flags & ADFFlag) {
        adfImage = CurrentADFBlockCodec().encode();
        // The test dump is a convenience: a failure to write it is no failure
        // of the build.
        Platform::WriteFileBytes(BaseDir + "/" + ADFTestDumpName, ADFHexDumpText(adfImage.data(), adfImage.size()));
        if (copy)
            copy->insert(copy->end(), adfImage.begin(), adfImage.end());
    }
}

void ParamsAndFiles::ApplyParameterImage(const unsigned char *bytes, std::size_t length, int flags, ImageSource source)
{
    if (!bytes)
        length = 0;
    if ((flags & ParametersFlag) && ElementList) {
        // Every radio button of a number gets the value; the one whose index
        // it is becomes checked.
        for (BaseClass *element : ElementList->Elements()) {
            if (!HoldsSetting(*element))
                continue;
            const ParameterLookup lookup = LookUpParameter(bytes, length, element->GetParam());
            if (lookup.found != ParameterLookup::Found::Value)
                continue;
            int value = lookup.value;
            // A range below 0 travels as the record's two's complement.
            if (auto *range = dynamic_cast<Range *>(element))
                value =
                    RangeValueFromRecord(value, RecordKindOf(element->GetParam()), range->GetMin(), range->GetMax());
            element->SetValue(value);
        }
    }
    if (StandardInterfacesShown() && !ADFOnlySelected()) {
        const std::vector<ImageRecord> blocks = FindArrayRecords(bytes, length, StandardInterfacesRecordNumber);
        if (!blocks.empty())
            DecodeStandardInterfaces(bytes, static_cast<int>(length), static_cast<int>(blocks.front().position));
    }
    if (source == ImageSource::File && ADFSizeExceedsScanner()) {
        CurrentADFBlockCodec().reset();
        return;
    }
    if (flags & ADFFlag)
        for (const ImageRecord &record : FindArrayRecords(bytes, length, ADFRecordNumber))
            CurrentADFBlockCodec().decode(
                ImageBytes(bytes + record.payloadAt, bytes + record.payloadAt + record.length));
}

bool ParamsAndFiles::ADFSizeExceedsScanner() const
{
    return ADFSizesExceedLimits(fileADFSizes, {GenericStyleSheet, ADFBufferLimit, ADFActionLimit, ADFCriteriaLimit});
}

void ParamsAndFiles::BuildFileInfoText()
{
    FileInfoFromScreen();
}

ConfigFileContent ParamsAndFiles::FileInfoFromScreen()
{
    ConfigFileContent content;
    content.product = ProductHeader();
    content.fileName =
        SaveAsForm && SaveAsForm->isVisible() ? ToAnsi(SaveAsForm->ui->SaveAsEdit->text()) : ConfigurationName();
    // The date written is the one the File Info tab shows: today, local.
    content.date = LocalToday();
    if (ui) {
        ui->DateTimePicker->setDate(QDate(content.date.year, content.date.month, content.date.day));
        content.notes = NotesLines(ui->NotesMemo->toPlainText());
    }
    fileInfoText = ConfigFileInfoText(content.fileName, content.date, content.notes);
    return content;
}

bool ParamsAndFiles::NotesLinesFit(const std::vector<std::string> &lines)
{
    return std::all_of(lines.begin(), lines.end(),
                       [](const std::string &line) { return line.size() <= MaxNotesLineLength; });
}

bool ParamsAndFiles::NotesFitFile() const
{
    return !ui || NotesLinesFit(NotesLines(ui->NotesMemo->toPlainText()));
}

bool ParamsAndFiles::SaveConfigFile(const std::string &path)
{
    ConfigFileContent content = FileInfoFromScreen();
    // Never a file that Open refuses.
    if (!NotesLinesFit(content.notes) || !FileInfoHoldsName(content.fileName))
        return false;
    BuildParameterImage(BothFlags);
    content.parameterImage = parameterImage;
    content.adfImage = adfImage;
    content.adfSizes = CurrentADFBlockCodec().sizes();
    // A file whose folder did not reach the disk may be lost to a power cut:
    // no save to count on, and the changes stay pending.
    if (Platform::WriteFileAtomically(path, WriteConfigFile(content)) != Platform::WriteOutcome::Written)
        return false;
    NotesModified = false;
    SettingsModified = false;
    ADFRuleAdded = false;
    ADFActionInserted = false;
    ADFModified = false;
    ContentSaved = true;
    return true;
}

int ParamsAndFiles::LoadConfigFile(const std::string &path)
{
    // Numbers of an earlier file never outlive the next load.
    fileADFSizes = {};
    // One reading for the trailer check and the sections: a file that
    // cannot be read fails the trailer check.
    std::string bytes;
    if (!Platform::ReadFileBytes(path, bytes) || !CheckCrcTrailer(bytes))
        return OpenCorrupted;
    const ConfigFileRead read = ReadConfigFile(bytes);
    if (read.status == ConfigFileRead::Status::Corrupt)
        return OpenCorrupted;
    // Refused before anything is asked or changed; the file stays as it is.
    if (read.notes && !NotesLinesFit(*read.notes))
        return OpenNotesLineTooLong;
    // One question for the file, whichever of its headers differs.
    for (const ConfigProductHeader &header : read.products) {
        if (ProductHeaderMatches(header, RunningProduct()))
            continue;
        if (Platform::ShowMessageBox(OtherProductQuestion, InfoCaption, Platform::MessageButtons::YesNo) !=
            Platform::MessageAnswer::Yes)
            return OpenDeclined;
        break;
    }
    if (read.fileName)
        ShowConfigurationName(*read.fileName);
    if (read.date && ui)
        ui->DateTimePicker->setDate(QDate(read.date->year, read.date->month, read.date->day));
    if (read.notes && ui)
        ui->NotesMemo->setPlainText(NotesText(*read.notes));
    parameterImage = read.parameterImage.value_or(ImageBytes{});
    adfImage = read.adfImage.value_or(ImageBytes{});
    fileADFSizes = read.adfSizes.value_or(ADFSizes{});
    return OpenDone;
}

int ParamsAndFiles::OpenConfigFile(const std::string &path)
{
    const MainWindowParts &window = ConnectedMainWindow();
    OpenSnapshot before;
    if (ui) {
        before.fileName = ui->FileNameEdit->text();
        before.date = ui->DateTimePicker->date();
        before.notes = ui->NotesMemo->toPlainText();
    }
    if (window.window)
        before.caption = window.window->windowTitle();
    before.parameterImage = parameterImage;
    before.adfImage = adfImage;
    before.sizes = fileADFSizes;
    before.notesModified = NotesModified;
    auto putBack = [&] {
        if (ui) {
            ui->FileNameEdit->setText(before.fileName);
            ui->DateTimePicker->setDate(before.date);
            if (ui->NotesMemo->toPlainText() != before.notes)
                ui->NotesMemo->setPlainText(before.notes);
        }
        // The notes the load showed and those put back are no change of the
        // user's.
        NotesModified = before.notesModified;
        if (window.window)
            window.window->setWindowTitle(before.caption);
        parameterImage = before.parameterImage;
        adfImage = before.adfImage;
        fileADFSizes = before.sizes;
    };

    const int loaded = LoadConfigFile(path);
    if (loaded != OpenDone) {
        putBack();
        return loaded;
    }
    ImageBytes joined = parameterImage;
    joined.insert(joined.end(), adfImage.begin(), adfImage.end());
    if (ADFSizeExceedsScanner() &&
        Platform::ShowMessageBox(ADFSizeQuestion, InfoCaption, Platform::MessageButtons::YesNo) !=
            Platform::MessageAnswer::Yes) {
        putBack();
        return OpenADFSizeDeclined;
    }
    // After Yes the apply resets the ADF rules instead of decoding them.
    ApplyParameterImage(joined.data(), joined.size(), BothFlags, ImageSource::File);
    FocusMainToolBar();
    return OpenDone;
}
