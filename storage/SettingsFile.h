#pragma once
// The settings file beside the program: INI syntax, windows-1251, CR LF.
// Every single-valued key is listed once, in kSettingKeys, and that table is
// used to read the file, to write it and to lay it out on a first run; the
// list-valued sections (SECTION, IP_SUBNETS, USER_SORTS, noInSoftSvod) have
// their own readers and writers here.
#include <map>
#include <string>

#include "storage/Settings.h"
#include "storage/StringList.h"
#include "storage/kvIniFile.h"

// Reads every setting into settings and derives the template and reference
// paths. Each path with no file behind it is appended to missing, followed
// by CR LF.
void ReadSettings(IDisk& disk, TkvIniFile& ini, TSettings& settings, std::string& missing);
// Derives from the four folders the paths of the templates and reference
// lists, the input folder and the output's configs and images folders. Each
// template or reference path with no file behind it is appended to missing,
// followed by CR LF.
void DerivePaths(IDisk& disk, TSettings& settings, std::string& missing);
// Writes the settings: ABOUT (contact and version), the folders, colours and
// performance thresholds, on a first run the default report sections, then
// the IP subnets (the demo ones on a first run) and the user sorts. Whatever
// else the file holds is kept.
void WriteSettings(TkvIniFile& ini, TSettings& settings, const std::string& version, const std::string& contact,
                   bool firstRun);
// The report section names (SECTION "0".."20", values longer than two
// characters), appended to list.
void ReadSectionNames(TkvIniFile& ini, TStringList& list);

// Every setting the run goes by, as one text: two runs whose texts are equal
// make the same lines of the same reports.
std::string SettingsText(const TSettings& settings);
// The values of each section of the settings as the run uses them, by the
// section's name ("COLORS", "IP_SUBNETS", "USER_SORTS", "noInSoftSvod" ...):
// a text that changes exactly when a value of the section does.
std::map<std::string, std::string> SettingsSectionTexts(const TSettings& settings);

// Splits a user sort item text at ";" (every rest after a ";" cut to 255
// characters before it is split further), keeps the pieces that are not
// blank, and reduces the list to the single entry "*" when one piece is "*".
TStringList ParseUserSortItems(const std::string& text);
