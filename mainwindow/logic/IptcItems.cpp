#include "mainwindow/logic/IptcItems.h"

namespace kn {

namespace {
constexpr bool R = true;    // repeatable
constexpr bool NR = false;  // not repeatable
using F = IptcValueForm;
}  // namespace

// The longest values, the datasets that may repeat and the forms of dates and times are those of
// the IPTC Information Interchange Model 4.2. "\xB1" is the plus-minus sign in the single-byte
// code page.
const std::array<iptc_item, 31> IptcItems = {{
    {2, 5, "Object name", 64, NR, F::Text},
    {2, 120, "Caption/Abstract", 2000, NR, F::Text},
    {2, 25, "Keywords", 64, R, F::Text},
    {2, 40, "Special Instructions", 256, NR, F::Text},
    {2, 55, "Date Created (CCYYMMDD)", 8, NR, F::DateMaybeInexact},
    {2, 60, "Time Created (HHMMSS\xB1HHMM)", 11, NR, F::Time},
    {2, 80, "By-line", 32, R, F::Text},
    {2, 85, "By-line Title", 32, R, F::Text},
    {2, 90, "City", 32, NR, F::Text},
    {2, 95, "Province/State", 32, NR, F::Text},
    {2, 100, "Country/Primary Location Code", 3, NR, F::Text},
    {2, 101, "Country/Primary Location Name", 64, NR, F::Text},
    {2, 103, "Original Transmission Reference", 32, NR, F::Text},
    {2, 110, "Credit", 32, NR, F::Text},
    {2, 115, "Source", 32, NR, F::Text},
    {2, 122, "Writer/Editor", 32, R, F::Text},
    {2, 7, "Edit status", 64, NR, F::Text},
    {2, 10, "Urgency", 1, NR, F::Urgency},
    {2, 15, "Category", 3, NR, F::Text},
    {2, 20, "Supplemental Category", 32, R, F::Text},
    {2, 22, "Fixture Identifier", 32, NR, F::Text},
    {2, 30, "Release Date (CCYYMMDD)", 8, NR, F::Date},
    {2, 35, "Release Time (HHMMSS\xB1HHMM)", 11, NR, F::Time},
    {2, 45, "Reference Service", 10, R, F::Text},
    {2, 47, "Reference Date (CCYYMMDD)", 8, R, F::Date},
    {2, 50, "Reference Number", 8, R, F::Text},
    {2, 65, "Originating Program", 32, NR, F::Text},
    {2, 70, "Program Version", 10, NR, F::Text},
    {2, 75, "Obj.Cycle (a=morning, b=evening, c=both)", 1, NR, F::ObjectCycle},
    {2, 116, "Copyright Notice", 128, NR, F::Text},
    {2, 130, "Image Type", 2, NR, F::Text},
}};

}  // namespace kn
