/*
 * Starts the calendar program and returns its exit code as the process's.
 */
#include "twcalendar/app/calendar_app.h"

int main(int argc, char** argv) { return twcal::CTWCalendarApp().run(argc, argv); }
