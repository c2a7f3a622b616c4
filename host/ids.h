// The module's contract with the host, by name: every sim variable the
// gauges read (the catalogue in host/simvars.cpp gives each its meaning and
// raw form) and every key event the panels send. A name carries the raw unit
// where the host's unit is not the obvious one (_R Rankine, _PSF pounds per
// square foot, _M metres, _MS metres per second, _FPS feet per second).
#pragma once

#include <cstdint>

namespace host {

// X(name, id), in id order.
#define HOST_SIM_VARIABLES(X)                                                     \
    X(UTC_HOURS, 6)                                                               \
    X(UTC_MINUTES, 7)                                                             \
    X(PANEL_LIGHTS, 10)                                                           \
    X(STROBE_LIGHTS, 11)                                                          \
    X(LANDING_LIGHTS, 14)                                                         \
    X(ADF_ACTIVE_HUNDREDS_TENS_UNITS, 16) /* BCD digits in bits 8-11, 4-7, 0-3 */ \
    X(ADF_ACTIVE_THOUSANDS_TENTHS, 18)    /* BCD digits in bits 8-11 and 0-3 */   \
    X(ADF_IDENT, 19)                                                              \
    X(ADF_SIGNAL, 20)                                                             \
    X(COM1_ACTIVE, 23)                                                            \
    X(NAV1_ACTIVE, 24)                                                            \
    X(NAV2_ACTIVE, 27)                                                            \
    X(NAV1_DME_NM, 31)                                                            \
    X(NAV2_DME_NM, 35)                                                            \
    X(TRANSPONDER_CODE, 38)                                                       \
    X(ADF_BEARING_DEG, 39)                                                        \
    X(NAV1_COURSE_DEVIATION, 40)                                                  \
    X(NAV1_GLIDE_SLOPE_DEVIATION, 41)                                             \
    X(GLIDE_SLOPE_FLAG, 44)                                                       \
    X(NAV1_COURSE_DEG, 45)                                                        \
    X(NAV1_FLAGS, 46)                                                             \
    X(NAV1_IDENT, 47)                                                             \
    X(NAV1_SIGNAL, 49)                                                            \
    X(NAV2_IDENT, 56)                                                             \
    X(NAV2_SIGNAL, 58)                                                            \
    X(NAV2_BEARING_DEG, 59)                                                       \
    X(ON_GROUND, 60)                                                              \
    X(IAS_KT, 61)                                                                 \
    X(VMO_KT_X128, 63)                                                            \
    X(MACH_X20480, 64)                                                            \
    X(SLIP_SKID, 69)                                                              \
    X(ALTITUDE_FT, 74)                                                            \
    X(BARO_HPA, 75)                                                               \
    X(BARO_INHG, 76)                                                              \
    X(PITCH_DEG, 78)                                                              \
    X(BANK_DEG, 80)                                                               \
    X(HEADING_DEG, 81)                                                            \
    X(HEADING_READOUT_DEG, 84)                                                    \
    X(AP_ENGAGED, 103)                                                            \
    X(AP_NAV_HOLD, 105)                                                           \
    X(AP_HDG_HOLD, 106)                                                           \
    X(AP_HEADING_DEG, 107)                                                        \
    X(AP_ALT_HOLD, 108)                                                           \
    X(AP_ALTITUDE_FT, 109)                                                        \
    X(AP_APPR_HOLD, 112)                                                          \
    X(AP_BC_HOLD, 113)                                                            \
    X(YAW_DAMPER, 114)                                                            \
    X(AP_SPEED_HOLD, 115)                                                         \
    X(AP_SPEED_KT, 116)                                                           \
    X(AP_MACH_HOLD, 117)                                                          \
    X(AP_MACH, 118)                                                               \
    X(AP_VS_FPM, 120)                                                             \
    X(PANEL_POWER_OFF, 279)                                                       \
    X(FUEL_RIGHT_GAL, 303)                                                        \
    X(FUEL_LEFT_GAL, 304)                                                         \
    X(FUEL_CENTRE_GAL, 305)                                                       \
    X(FUEL_LB_PER_GAL, 306)                                                       \
    X(FUEL_CROSSFLOW, 308)                                                        \
    X(BRAKE_LEFT, 320)                                                            \
    X(BRAKE_RIGHT, 321)                                                           \
    X(PARKING_BRAKE, 323)                                                         \
    X(SPOILERS_ARMED, 324)                                                        \
    X(SPOILER_LEFT, 326)                                                          \
    X(SPOILER_RIGHT, 327)                                                         \
    X(FLAP_HANDLE, 328)                                                           \
    X(GEAR_CENTRE, 332)                                                           \
    X(GEAR_LEFT, 333)                                                             \
    X(GEAR_RIGHT, 334)                                                            \
    X(SAT_C, 341)                                                                 \
    X(WIND_SPEED_KT, 343)                                                         \
    X(WIND_FROM_DEG, 344)                                                         \
    X(TAT_C_X256, 350) /* degrees Celsius / 256 */                                \
    X(MARKER_BEACON, 354)                                                         \
    X(BEACON_LIGHTS, 368)                                                         \
    X(TAXI_LIGHTS, 369)                                                           \
    X(ENG1_OIL_TEMP_R, 416)                                                       \
    X(ENG1_OIL_PRESS_PSF, 418)                                                    \
    X(ENG1_FUEL_FLOW_PPH, 421)                                                    \
    X(ENG2_OIL_TEMP_R, 455)                                                       \
    X(ENG2_OIL_PRESS_PSF, 457)                                                    \
    X(ENG2_FUEL_FLOW_PPH, 460)                                                    \
    X(NAV1_BEARING_DEG, 550)                                                      \
    X(VERTICAL_SPEED_FPS, 556)                                                    \
    X(ENG1_THRUST_COMMAND, 558)                                                   \
    X(GEN1_ON, 566)                                                               \
    X(ENG1_EGT_R, 567)                                                            \
    X(ENG2_THRUST_COMMAND, 568)                                                   \
    X(GEN2_ON, 576)                                                               \
    X(ENG2_EGT_R, 577)                                                            \
    X(SIM_CLOCK_S, 604)                                                           \
    X(HEIGHT_AGL_M, 614)                                                          \
    X(COM1_STANDBY, 617)                                                          \
    X(NAV_LIGHTS, 619)                                                            \
    X(LOGO_LIGHTS, 620)                                                           \
    X(WING_LIGHTS, 621)                                                           \
    X(RECOGNITION_LIGHTS, 622)                                                    \
    X(ENG1_N1, 624)                                                               \
    X(ENG1_N2, 625)                                                               \
    X(ENG1_ITT_R, 631)                                                            \
    X(ENG1_VIBRATION, 642)                                                        \
    X(ENG2_N1, 643)                                                               \
    X(ENG2_N2, 644)                                                               \
    X(ENG2_ITT_R, 650)                                                            \
    X(ENG2_VIBRATION, 661)                                                        \
    X(HYD1_PRESS_PSF, 732)                                                        \
    X(HYD1_QUANTITY, 733)                                                         \
    X(HYD2_PRESS_PSF, 734)                                                        \
    X(HYD2_QUANTITY, 735)                                                         \
    X(HYD3_PRESS_PSF, 736)                                                        \
    X(HYD3_QUANTITY, 737)                                                         \
    X(DISPLAY_POWER, 773)                                                         \
    X(ELEVATOR, 782)                                                              \
    X(ELEVATOR_TRIM_RAD, 783)                                                     \
    X(AILERON, 784)                                                               \
    X(AILERON_TRIM_RAD, 785)                                                      \
    X(RUDDER, 786)                                                                \
    X(RUDDER_TRIM_RAD, 787)                                                       \
    X(FUEL_TOTAL_LB, 791)                                                         \
    X(FD_ON, 792)                                                                 \
    X(FD_PITCH_DEG, 793)                                                          \
    X(FD_BANK_DEG, 794)                                                           \
    X(GROUND_SPEED_MS, 832)                                                       \
    X(GPS_WP_DISTANCE_M, 835)                                                     \
    X(GPS_CROSS_TRACK_M, 837)                                                     \
    X(GPS_DESIRED_TRACK_RAD, 838)                                                 \
    X(GPS_WP_IDENT, 839)                                                          \
    X(GPS_DRIVES_NAV, 848)                                                        \
    X(NAV1_TO_FROM, 853)                                                          \
    X(ENTRY_DOOR_OPEN, 868)                                                       \
    X(COM2_ACTIVE, 870)                                                           \
    X(COM2_STANDBY, 871)                                                          \
    X(NAV1_STANDBY, 872)                                                          \
    X(NAV2_STANDBY, 873)                                                          \
    X(COM1_SELECTED, 874)                                                         \
    X(COM2_SELECTED, 875)                                                         \
    X(COM_BOTH_SELECTED, 876)                                                     \
    X(NAV1_AUDIO, 877)                                                            \
    X(NAV2_AUDIO, 878)                                                            \
    X(DME_AUDIO, 879)                                                             \
    X(ADF_AUDIO, 880)                                                             \
    X(MARKER_AUDIO, 881)                                                          \
    X(ENG1_FIRE, 887)                                                             \
    X(ENG2_FIRE, 888)                                                             \
    X(STANDBY_HYD_PUMP_LEFT, 891)                                                 \
    X(STANDBY_HYD_PUMP_RIGHT, 892)                                                \
    X(FUEL_PRESS_LEFT_PSF, 899)                                                   \
    X(FUEL_PRESS_RIGHT_PSF, 900)                                                  \
    X(ANTI_ICE, 905)                                                              \
    X(FLAP_ANGLE_DEG, 907)                                                        \
    X(BRAKE_ACCUMULATOR_PSF, 939)                                                 \
    X(BLEED_MODE, 961)                                                            \
    X(STRUCTURAL_ICE, 962)                                                        \
    X(APU_SPEED, 975)                                                             \
    X(APU_FUEL_VALVE, 978)                                                        \
    X(APU_FIRE, 980)                                                              \
    X(CABIN_ALTITUDE_FT, 981)                                                     \
    X(CABIN_CLIMB_FPS, 983)                                                       \
    X(CABIN_DIFFERENTIAL_PSI, 984)                                                \
    X(NO_SMOKING_SIGN, 988)                                                       \
    X(SEAT_BELT_SIGN, 989)

// X(name, id): the key events the panels send, by the control that sends them.
#define HOST_KEY_EVENTS(X)                                       \
    /* AP */                                                     \
    X(KEY_FD_TOGGLE, 66288)                                      \
    X(KEY_COURSE_SET, 65716)                                     \
    X(KEY_COURSE_INC, 65663)                                     \
    X(KEY_COURSE_DEC, 65662)                                     \
    X(KEY_AIRSPEED_HOLD, 65891)                                  \
    X(KEY_MACH_HOLD, 65918)                                      \
    X(KEY_SPEED_SELECT, 66037)                                   \
    X(KEY_MACH_DEC, 65917)                                       \
    X(KEY_MACH_INC, 65916)                                       \
    X(KEY_HDG_HOLD, 65798)                                       \
    X(KEY_HDG_SELECT, 66042)                                     \
    X(KEY_BC_HOLD, 65728)                                        \
    X(KEY_APPR_HOLD, 65724)                                      \
    X(KEY_ALT_HOLD, 65799)                                       \
    X(KEY_ALT_SELECT, 66124)                                     \
    X(KEY_YAW_DAMPER, 65793)                                     \
    X(KEY_VS_DOWN, 65895)                                        \
    X(KEY_VS_UP, 65894)                                          \
    X(KEY_AP_TOGGLE, 65792)                                      \
    X(KEY_AP_OFF, 65791)                                         \
    X(KEY_NAV_HOLD, 65729)                                       \
    /* RADIO */                                                  \
    X(KEY_COM1_TRANSFER, 66372)                                  \
    X(KEY_COM2_TRANSFER, 66444)                                  \
    X(KEY_NAV1_TRANSFER, 66448)                                  \
    X(KEY_NAV2_TRANSFER, 66452)                                  \
    X(KEY_COM1_WHOLE_UP, 65637)                                  \
    X(KEY_COM1_WHOLE_DOWN, 65636)                                \
    X(KEY_COM1_FRACT_UP, 65639)                                  \
    X(KEY_COM1_FRACT_DOWN, 65638)                                \
    X(KEY_COM2_WHOLE_UP, 66437)                                  \
    X(KEY_COM2_WHOLE_DOWN, 66436)                                \
    X(KEY_COM2_FRACT_UP, 66440)                                  \
    X(KEY_COM2_FRACT_DOWN, 66438)                                \
    X(KEY_NAV1_WHOLE_UP, 65641)                                  \
    X(KEY_NAV1_WHOLE_DOWN, 65640)                                \
    X(KEY_NAV1_FRACT_UP, 65643)                                  \
    X(KEY_NAV1_FRACT_DOWN, 65642)                                \
    X(KEY_NAV2_WHOLE_UP, 65645)                                  \
    X(KEY_NAV2_WHOLE_DOWN, 65644)                                \
    X(KEY_NAV2_FRACT_UP, 65647)                                  \
    X(KEY_NAV2_FRACT_DOWN, 65646)                                \
    X(KEY_XPDR_HIGH_UP, 65654)                                   \
    X(KEY_XPDR_HIGH_DOWN, 65651)                                 \
    X(KEY_XPDR_LOW_UP, 65653)                                    \
    X(KEY_XPDR_LOW_DOWN, 65652)                                  \
    X(KEY_ADF_OPEN, 65714) /* the ADF transfer's opening keys */ \
    X(KEY_ADF_OPEN_2, 66122)                                     \
    X(KEY_ADF_OPEN_3, 66123)                                     \
    X(KEY_ADF_HUNDREDS_UP, 65648)                                \
    X(KEY_ADF_TENS_UP, 65649)                                    \
    X(KEY_ADF_UNITS_UP, 65650)                                   \
    X(KEY_ADF_TENTHS_UP, 66462)                                  \
    X(KEY_COM_OTHER, 66465)                                      \
    X(KEY_COM1_SELECT, 66463)                                    \
    X(KEY_COM2_SELECT, 66464)                                    \
    X(KEY_NAV1_AUDIO, 65842)                                     \
    X(KEY_NAV2_AUDIO, 65843)                                     \
    X(KEY_ADF_AUDIO, 65846)                                      \
    X(KEY_MARKER_AUDIO, 66477)                                   \
    X(KEY_DME_AUDIO, 66668)                                      \
    /* every display and the radio display */                    \
    X(KEY_TOGGLE_POPUP, 66506) /* value: the pop-up window id */ \
    /* MCP */                                                    \
    X(KEY_BARO_DOWN, 65884)                                      \
    X(KEY_BARO_UP, 65883)                                        \
    X(KEY_BARO_STANDARD, 65584)                                  \
    X(KEY_NAV_SOURCE_TOGGLE, 66375)

// The list macros take the name of another macro and call it once per row, so X(UTC_HOURS, 6)
// becomes inline constexpr uint32_t UTC_HOURS = 6; here. The semicolon sits in this macro because
// the rows follow one another with nothing between them. Being inline, each constant can be
// defined in a header that many sources include; being constexpr, it can serve as a case label or
// fill a constant table. Remarks inside the lists must stay in the block form: the backslashes
// join the rows into one line before comments are removed, so a double-slash remark would swallow
// every row after it.
#define HOST_DECLARE_ID(name, id) inline constexpr uint32_t name = id;
// Both lists expand into namespace host, so a name used twice, within one list or across the two,
// stops the build as a redefinition. The KEY_ prefix is what keeps pairs apart, such as NAV1_AUDIO
// (877), the state read, and KEY_NAV1_AUDIO (65842), the event sent. A number used twice is not
// caught: both names compile and mean the same id. When adding a variable, check its id against
// MAX_VAR_ID as well, because SimValues keeps values only for ids below that bound and answers 0
// or an empty string for the rest.
HOST_SIM_VARIABLES(HOST_DECLARE_ID)
HOST_KEY_EVENTS(HOST_DECLARE_ID)
#undef HOST_DECLARE_ID

// Host windows: the main panel and the pop-ups.
enum HostWindow : uint32_t {
    // Each value is written out because the numbers have gaps: an enumerator added after
    // WINDOW_PFD without one would become 301. The enum is unscoped with a uint32_t base, so a
    // window converts by itself to the plain number that goes along as the value of
    // KEY_TOGGLE_POPUP, while turning a number back into a HostWindow takes a cast. The main panel
    // is 0, so a zero-initialised HostWindow means the main panel and cannot stand for "no
    // window". These ids are not rows of either list, so the name tables below do not contain
    // them.
    WINDOW_MAIN_PANEL = 0, WINDOW_RADIO = 50, WINDOW_PFD = 300, WINDOW_MFD = 310, WINDOW_EIC = 320
};

// Ids the PFD refreshes that no gauge reads: kept so the host sees the same
// lookups, never read back.
inline constexpr uint32_t UNREAD_1 = 1, UNREAD_615 = 615, UNREAD_858 = 858;

// Pairs a constant's spelling with its number, so that code can go from one to the other at run
// time, when the constants themselves no longer carry a name. It stays a plain aggregate without
// constructors, which lets the tables below be built as constants. HOST_NAMED_ID fills it by
// position, name first and id second, so a member added in front or a changed order has to be
// matched in that macro. Nothing in the type tells a sim variable from a key event; only the table
// an entry came from does.
struct NamedId {
    // Points at the string literal made from the row's name, so it lives as long as the program,
    // must not be freed, and is never null in the two tables. The text is the exact spelling in
    // the list, without host:: but with any KEY_ prefix, for example "KEY_FD_TOGGLE". Renaming a
    // row therefore changes this text too, and any code that looks an entry up by its spelling has
    // to follow. Compare it by content, as strcmp does: equal literals elsewhere in the program
    // need not share an address, so comparing pointers can miss a match.
    const char* name;
    // Comes from the same row as the constant, so the two cannot drift apart. It is not the
    // entry's position: SIM_VARIABLE_NAMES[6] is ADF_ACTIVE_THOUSANDS_TENTHS with id 18, while id
    // 6, UTC_HOURS, stands at position 0. To find a name, search for the id instead of indexing
    // with it. The two families do not overlap as listed, since sim variables run from 6 to 989
    // and key events start at 65584, but both are bare uint32_t values, so passing one where the
    // other is meant still compiles.
    uint32_t id;
};

// The # turns the row's name into text, so X(KEY_FD_TOGGLE, 66288) gives NamedId{"KEY_FD_TOGGLE",
// 66288}, with the comma that separates it from the next row. The comma after the last row is
// harmless, as a braced list may end in one. The braces also check the number: an id that is
// negative or too large for 32 bits is a narrowing error here, whereas the = in HOST_DECLARE_ID
// would convert it silently. The name has to be taken straight from the row, because a constant
// declared from it keeps only its value.
#define HOST_NAMED_ID(name, id) NamedId{#name, id},
// The length follows from the number of rows, so a variable added to the list appears here with no
// count to update. There is no end marker; walk the table with a range-based for or take its size
// from the array. The ids ascend only because the list is written in that order, and nothing
// checks it, so a binary search by id would depend on new rows going into their proper place. Many
// numbers have no entry: 8 is in no row, and the UNREAD_ constants are declared outside the list,
// so looking up 615 finds nothing.
inline constexpr NamedId SIM_VARIABLE_NAMES[] = {HOST_SIM_VARIABLES(HOST_NAMED_ID)};
// Unlike the sim variables, these entries are grouped by control and not sorted: the first two ids
// are 66288 and 65716, so a search by id has to walk the whole table. The group remarks in the
// list vanish before expansion and leave no trace here. Do not work out one event from its
// neighbour either. KEY_COM1_FRACT_UP is one above its down event (65639 and 65638), but
// KEY_COM2_FRACT_UP is two above (66440 and 66438) and KEY_XPDR_HIGH_UP three above (65654 and
// 65651), so each direction needs its own row.
inline constexpr NamedId KEY_EVENT_NAMES[] = {HOST_KEY_EVENTS(HOST_NAMED_ID)};
#undef HOST_NAMED_ID

}  // namespace host
