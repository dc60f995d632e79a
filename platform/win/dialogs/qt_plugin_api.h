/* The C interface between the window layer and its Qt dialog plug-in
   (libtwwin_qt.so). The layer never includes a Qt header: it loads the
   plug-in with dlopen and calls through the table below. Strings are UTF-8 /
   the layer's bytes as they are; colours are 0x00BBGGRR. */
#ifndef TWWIN_QT_PLUGIN_API_H
#define TWWIN_QT_PLUGIN_API_H

#ifdef __cplusplus
extern "C" {
#endif

#define TWWIN_QT_DIALOGS_VERSION 1
#define TWWIN_QT_DIALOGS_SYMBOL "twwin_qt_dialogs"

typedef struct twwin_qt_printer {
  const char* name;
  const char* status;
  const char* comment;
  const char* location;
  int is_default;
} twwin_qt_printer;

typedef struct twwin_qt_print {
  const char* title; /* "Print" or "Print Setup" */
  const twwin_qt_printer* printers;
  int count;
  int selected;  /* in and out: index into printers */
  int landscape; /* in and out */
} twwin_qt_print;

typedef struct twwin_qt_file {
  int save;
  const char* title;
  const char* const* filters; /* description, patterns (";"-separated), ... */
  int filter_count;           /* entries in filters: twice the pairs */
  int filter_index;           /* 0-based pair to select */
  unsigned flags;             /* OFN_* */
  const char* default_ext;    /* without the dot, or empty */
  const char* initial_file;   /* name or path, or empty */
  const char* initial_dir;    /* or empty */
  /* Called once per chosen file, with its full path. */
  void (*add_path)(void* context, const char* path);
  void* context;
} twwin_qt_file;

typedef struct twwin_qt_color {
  unsigned rgb;        /* in and out */
  unsigned custom[16]; /* in and out */
} twwin_qt_color;

/* available: 1 when dialogs can be shown (a Qt application exists, or the
   display answers); the layer asks once, before the first dialog, so that an
   unreachable display cancels instead of ending the process.
   The others return 1 when accepted, 0 when cancelled. */
typedef struct twwin_qt_dialogs_table {
  int version;
  int (*available)(void);
  int (*print)(twwin_qt_print* request);
  int (*file)(const twwin_qt_file* request);
  int (*color)(twwin_qt_color* request);
} twwin_qt_dialogs_table;

typedef const twwin_qt_dialogs_table* (*twwin_qt_dialogs_fn)(void);

#ifdef __cplusplus
}
#endif

#endif
