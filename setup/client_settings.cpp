/*
 * Builds the client's settings profile in memory, one key at a time. writeClientIniHeader must run
 * first, because it replaces the whole ProfileText and so drops anything written before it.
 * writeClientIniInfo then adds the identifying keys and the user's two data paths.
 * writeDefaultClientSettings adds the user's name, the fixed tables, a main-window size taken from
 * the primary screen, the column headings and the colours. Each table is written in the order of
 * its array, so reordering an array reorders the keys in the file.
 */
#include "client_settings.h"

#include "platform/program.h"
#include "platform/screen.h"
#include "platform/vbruntime.h"

namespace {

// Converts screen pixels to twips, the unit the client reads sizes in: a 1024-pixel-wide screen
// gives 15360 twips.
constexpr int kTwipsPerPixel = 15;
// Appended both above and below the title line, so the header is framed by two identical comment
// lines.
const char kRule[] = "; -------------------------------------------------";

// One key of the profile; all three members point at string literals, so the tables need no
// storage of their own.
struct Setting {
  const char* section;
  const char* key;
  const char* value;
};

const Setting kDisplay[] = {
    {"display", "left", "1000"},
    {"display", "top", "1000"},
    {"display", "width", "9225"},
    {"display", "height", "6840"},
};

// From the calendar to the file access keys before the column headings.
const Setting kLayout[] = {
    {"calendar", "rows", "1"},
    {"calendar", "cols", "1"},
    {"calendar", "GridOrList", "0"},
    {"calendar", "DayWeekMonth", "0"},
    {"calendar", "ShowCalendar", "1"},
    {"calendar", "ShowFileList", "1"},
    {"appointments", "Wordwrap", "1"},
    {"appointments", "Autosize", "1"},
    {"appointments", "AutosizeWidth", "0"},
    {"appointments", "RowHeightMin", "255"},
    {"appointments", "RowHeightMax", "750"},
    {"timeslots", "StartTime", "2"},
    {"timeslots", "StopTime", "3"},
    {"timeslots", "numTimeSlotPerHour", "2"},
    {"FileAccess", "EnableFileAccess", "1"},
    {"FileAccess", "FileAccessAutomationMode", "1"},
    {"FileAccess", "DisplayWhere", "False"},
};

// The columns of the client's appointment and task lists; "<hide>" hides one.
const char* const kColumns[] = {"Date",     "Time",      "details",        "Reference",
                                "ID",       "Length",    "ActionID",       "ContactID",
                                "UrlID",    "JobtodoID", "RemindDate",     "RemindTime",
                                "Priority", "Status",    "ActionToPerform"};

// Only Date, Time, details (headed "Details") and Length are shown in the appointment list; every
// other column, and any name not matched here, is written as "<hide>".
const char* appointmentHeading(const std::string& column) {
  if (column == "Date") return "Date";
  if (column == "Time") return "Time";
  if (column == "details") return "Details";
  if (column == "Length") return "Length";
  return "<hide>";
}

// The task list shows the details column alone.
const char* taskHeading(const std::string& column) {
  return column == "details" ? "Details" : "<hide>";
}

const Setting kColours[] = {
    {"colour", "normal_ForeColor", "0"},   {"colour", "normal_BackColor", "&HF0F4F4"},
    {"colour", "multi_ForeColor", "0"},    {"colour", "multi_BackColor", "&HC0C0FF"},
    {"colour", "heading_ForeColor", "0"},  {"colour", "heading_BackColor", "11518402"},
    {"colour", "weekend_ForeColor", "0"},  {"colour", "weekend_BackColor", "&HE0E9E9"},
    {"colour", "spanning_ForeColor", "0"}, {"colour", "spanning_BackColor", "&HC0C0C0"},
    {"colour", "today_ForeColor", "0"},    {"colour", "today_BackColor", "&HF0F4F4"},
    {"colour", "PCFile_ForeColor", "0"},   {"colour", "PCFile_BackColor", "&HF0F4F4"},
};

// Taking the array by reference lets the element count come from the type, so each table can be
// passed without a separate length.
template <std::size_t N>
void writeAll(platform::ProfileText& file, const Setting (&settings)[N]) {
  for (const Setting& setting : settings) file.Write(setting.section, setting.key, setting.value);
}

// "created by Outfitter v 1. 0. 12": each number with Str's leading blank.
std::string thisFile() {
  return "created by " + platform::ExecutableName() + " v" + vb::Str(platform::VersionMajor()) +
         "." + vb::Str(platform::VersionMinor()) + "." + vb::Str(platform::VersionRevision());
}

// The client's main window in twips of this machine's screen: half its
// height, and four fifths of its width and of its height.
struct ClientMainSize {
  std::string SizeVert, Width, Height;
};

// Worked for 1024x768: width 15360 and height 11520 twips give SizeVert 5760, Width 15360 - 3072 =
// 12288 and Height 11520 - 2304 = 9216, each written by vb::Str with a leading blank (" 5760").
ClientMainSize clientMainSize() {
  const platform::ScreenSize screen = platform::PrimaryScreenSize();
  // In single precision, as the client has always been given them.
  const float width = static_cast<float>(screen.width) * kTwipsPerPixel;
  const float height = static_cast<float>(screen.height) * kTwipsPerPixel;
  // Halves are kept rather than rounded: a 601-pixel height gives 9015 twips and a SizeVert of "
  // 4507.5".
  return {vb::Str(height / 2), vb::Str(width - width / 5), vb::Str(height - height / 5)};
}

}  // namespace

void writeClientIniHeader(platform::ProfileText& file) {
  // Assigning a fresh ProfileText empties the file, so this call has to come before every other
  // writer.
  file = platform::ProfileText();
  file.AppendLine(kRule);
  file.AppendLine("; INI File for Quillmoor Softwares Orvanta Client");
  file.AppendLine(kRule);
  // The fourth line is a single blank rather than empty.
  file.AppendLine(" ");
}

void writeClientIniInfo(platform::ProfileText& file, const cUser& user) {
  file.Write("info", "Title", "Quillmoor Softwares Orvanta");
  file.Write("info", "ThisFile", thisFile());
  // The time of writing, not of install, so each rebuild of the file gets a new DateCreated.
  file.Write("info", "DateCreated", vb::Format(vb::DateTime::Now(), "yyyy-mmm-dd hh:mm:ss"));
  file.Write("info", "copyright", "Copyright Quillmoor Software");
  file.Write("info", "author", "Quillmoor Software");
  file.Write("info", "email", "support@quillmoor.example");
  file.Write("info", "url", "https://quillmoor.example/orvanta");
  // The user's network folder goes under network and the local folder under diary, both as key
  // dataPath.
  file.Write("network", "dataPath", user.NetPath);
  file.Write("diary", "dataPath", user.LocalPath);
}

void writeDefaultClientSettings(platform::ProfileText& file, const cUser& user) {
  file.Write("diary", "userName", user.DisplayName);
  writeAll(file, kDisplay);
  const ClientMainSize size = clientMainSize();
  // Only SizeVert, Width and Height follow the screen; SizeHoriz, Left and Top are fixed.
  file.Write("ClientMain", "SizeHoriz", "4020");
  file.Write("ClientMain", "SizeVert", size.SizeVert);
  file.Write("ClientMain", "Left", "500");
  file.Write("ClientMain", "Top", "500");
  file.Write("ClientMain", "Width", size.Width);
  file.Write("ClientMain", "Height", size.Height);
  writeAll(file, kLayout);
  // The same fifteen column names are the keys of both heading sections; only the headings they
  // map to differ.
  for (const char* column : kColumns)
    file.Write("ListViewHeadings", column, appointmentHeading(column));
  for (const char* column : kColumns) file.Write("TaskHeadings", column, taskHeading(column));
  // Written after the column headings, apart from the FileAccess keys in kLayout, keeping the
  // order those tables were built for.
  file.Write("FileAccess", "DisplayFileEvents", "0");
  writeAll(file, kColours);
}
