/* SPDX-License-Identifier: MIT */
/* The benchmark's floor: the program written by hand in C, with no layer
 * between it and its descriptors. For the same bytes in it writes the same
 * bytes out as velmora does on a pipe or a file, where velmora shows no
 * colours and no title.
 *
 * Standard input is read in 1 MiB blocks and standard output written in
 * 64 KiB blocks. Output is flushed where velmora's line ends flush (the two
 * after the logical size, the highest and the lowest score) and before
 * every read, which may wait for the user. A failed read ends the input, as
 * its end does, and the run ends with exit status 1. */
#define _POSIX_C_SOURCE 200809L

#include <errno.h>
#include <math.h>
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

#define IN_SIZE (1 << 20)
#define OUT_SIZE (1 << 16)
#define PHYSICAL_SIZE 30
#define DISCARD_LIMIT 80

/* Output. */

static char out_buf[OUT_SIZE];
static size_t out_len;

static void write_all(const char* data, size_t size) {
  while (size > 0) {
    ssize_t written = write(STDOUT_FILENO, data, size);
    if (written < 0 && errno == EINTR) {
      continue;
    }
    if (written <= 0) {
      fprintf(stderr, "velmora_floor: cannot write standard output: %s\n",
              strerror(written < 0 ? errno : EIO));
      exit(1);
    }
    data += written;
    size -= (size_t)written;
  }
}

static void flush_out(void) {
  if (out_len > 0) {
    write_all(out_buf, out_len);
    out_len = 0;
  }
}

/* Fills the buffer up, writing it each time it is full. */
static void put_slow(const char* text, size_t size) {
  while (size > 0) {
    size_t room = OUT_SIZE - out_len;
    size_t chunk = size < room ? size : room;
    memcpy(out_buf + out_len, text, chunk);
    out_len += chunk;
    text += chunk;
    size -= chunk;
    if (out_len == OUT_SIZE) {
      write_all(out_buf, OUT_SIZE);
      out_len = 0;
    }
  }
}

static inline void put(const char* text, size_t size) {
  if (size < OUT_SIZE - out_len) {
    memcpy(out_buf + out_len, text, size);
    out_len += size;
  } else {
    put_slow(text, size);
  }
}

#define PUT(literal) put(literal, sizeof literal - 1)

/* "00" to "99", for writing two digits at a time. */
static const char digit_pairs[] =
    "0001020304050607080910111213141516171819"
    "2021222324252627282930313233343536373839"
    "4041424344454647484950515253545556575859"
    "6061626364656667686970717273747576777879"
    "8081828384858687888990919293949596979899";

/* Writes `n` in decimal backwards, ending at `end`; returns its start. */
static char* write_digits(char* end, uint64_t n) {
  while (n >= 100) {
    end -= 2;
    memcpy(end, digit_pairs + 2 * (n % 100), 2);
    n /= 100;
  }
  if (n >= 10) {
    end -= 2;
    memcpy(end, digit_pairs + 2 * n, 2);
  } else {
    *--end = (char)('0' + n);
  }
  return end;
}

static void put_int(int value) {
  char text[16];
  char* const end = text + sizeof text;
  char* p = write_digits(end, value < 0 ? 0u - (unsigned)value : (unsigned)value);
  if (value < 0) {
    *--p = '-';
  }
  put(p, (size_t)(end - p));
}

/* Fixed notation with 2 or 3 decimals, as printf's %.*f writes it, right-
 * aligned in at least `width` characters (at most 11). Below 2^53 the digits
 * come from the exact value: its mantissa times 10^decimals, shifted by its
 * binary exponent and rounded to nearest, ties to even. Larger values are
 * whole, wider than any field, and go to snprintf. */
static inline void put_fixed(double value, int decimals, int width) {
  static const uint64_t powers[] = {1, 10, 100, 1000};
  uint64_t bits;
  memcpy(&bits, &value, sizeof bits);
  int biased = (int)((bits >> 52) & 0x7ff);
  int exponent = (biased == 0 ? 1 : biased) - 1075;
  if (exponent >= 0) {
    char text[400];
    int length = snprintf(text, sizeof text, "%.*f", decimals, value);
    put(text, (size_t)length);
    return;
  }
  uint64_t mantissa = bits & ((UINT64_C(1) << 52) - 1);
  if (biased != 0) {
    mantissa |= UINT64_C(1) << 52;
  }
  uint64_t scaled = mantissa * powers[decimals];
  int shift = -exponent;
  uint64_t rounded = 0;
  if (shift < 64) {
    uint64_t rest = scaled & ((UINT64_C(1) << shift) - 1);
    uint64_t half = UINT64_C(1) << (shift - 1);
    rounded = scaled >> shift;
    if (rest > half || (rest == half && (rounded & 1) != 0)) {
      ++rounded;
    }
  }
  /* Written backwards from the end of a field of spaces. */
  char field[32];
  char* const end = field + sizeof field;
  memset(end - 16, ' ', 16);
  uint64_t decimal_part = rounded % powers[decimals];
  char* p = end;
  if (decimals == 3) {
    *--p = (char)('0' + decimal_part % 10);
    decimal_part /= 10;
  }
  p -= 2;
  memcpy(p, digit_pairs + 2 * decimal_part, 2);
  *--p = '.';
  p = write_digits(p, rounded / powers[decimals]);
  if (bits >> 63) {
    *--p = '-';
  }
  if (p > end - width) {
    p = end - width;
  }
  put(p, (size_t)(end - p));
}

/* The floating-point format outside the table and the statistics: general
 * with six significant digits until the statistics have been written once,
 * then fixed with two decimals. */
static int fixed_format;

static void put_number(double value) {
  if (fixed_format) {
    put_fixed(value, 2, 0);
  } else {
    char text[32];
    int length = snprintf(text, sizeof text, "%.6g", value);
    put(text, (size_t)length);
  }
}

/* Input. */

static char in_buf[IN_SIZE];
static size_t in_pos, in_len;
static int in_ended;
static int in_error; /* errno of a failed read, which ends the input */

/* Reads the next block; 0 at end of input, which is kept. */
static int refill(void) {
  if (in_ended) {
    return 0;
  }
  flush_out();
  ssize_t count;
  do {
    count = read(STDIN_FILENO, in_buf, IN_SIZE);
  } while (count < 0 && errno == EINTR);
  if (count <= 0) {
    in_ended = 1;
    in_error = count < 0 ? errno : 0;
    return 0;
  }
  in_pos = 0;
  in_len = (size_t)count;
  return 1;
}

/* The next byte, not consumed, or -1 at end of input. */
static inline int peek(void) {
  if (in_pos == in_len && !refill()) {
    return -1;
  }
  return (unsigned char)in_buf[in_pos];
}

/* Discards up to and including the next line feed, at most 80 bytes. */
static void discard_line(void) {
  for (int count = 0; count < DISCARD_LIMIT; ++count) {
    int c = peek();
    if (c < 0) {
      return;
    }
    ++in_pos;
    if (c == '\n') {
      return;
    }
  }
}

/* Significant digits kept: more than a double needs for correct rounding;
 * past them only whether a nonzero digit was dropped matters. */
#define KEPT_DIGITS 800
#define EXPONENT_CAP INT64_C(100000000000000000)
#define POWER_CAP 100000

static int is_digit(int c) {
  return c >= '0' && c <= '9';
}

/* A number as it is read: value = digits * 10^scale. */
struct scanned {
  int count;   /* significant digits kept, no leading zeros */
  int dropped; /* a nonzero digit past KEPT_DIGITS was seen */
  int64_t scale;
  uint64_t mantissa; /* the first digits as an integer */
};

static char kept_digits[KEPT_DIGITS + 32];

static inline void add_digit(struct scanned* number, int c, int after_point) {
  if (number->count == 0 && c == '0') {
    number->scale -= after_point;
  } else if (number->count < KEPT_DIGITS) {
    if (number->count < 19) {
      number->mantissa = number->mantissa * 10 + (uint64_t)(c - '0');
    }
    kept_digits[number->count++] = (char)c;
    number->scale -= after_point;
  } else {
    number->dropped |= c != '0';
    number->scale += !after_point;
  }
}

/* One number by the rules of formatted input: white space skipped, an
 * optional sign, digits with an optional point, an optional exponent. It
 * stops at the first byte that cannot continue the number. 0 when no
 * number was formed or it is out of range. */
static int extract(double* result) {
  static const double exact_powers[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,
                                        1e8,  1e9,  1e10, 1e11, 1e12, 1e13, 1e14, 1e15,
                                        1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};
  int c = peek();
  while (c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r') {
    ++in_pos;
    c = peek();
  }
  int negative = 0;
  if (c == '+' || c == '-') {
    negative = c == '-';
    ++in_pos;
    c = peek();
  }

  struct scanned number = {0, 0, 0, 0};
  int saw_digit = 0;
  while (is_digit(c)) {
    saw_digit = 1;
    add_digit(&number, c, 0);
    ++in_pos;
    c = peek();
  }
  if (c == '.') {
    ++in_pos;
    c = peek();
    while (is_digit(c)) {
      saw_digit = 1;
      add_digit(&number, c, 1);
      ++in_pos;
      c = peek();
    }
  }
  if (!saw_digit) {
    return 0;
  }

  int64_t exponent = 0;
  if (c == 'e' || c == 'E') {
    ++in_pos;
    c = peek();
    int negative_exponent = 0;
    if (c == '+' || c == '-') {
      negative_exponent = c == '-';
      ++in_pos;
      c = peek();
    }
    int saw_exponent_digit = 0;
    while (is_digit(c)) {
      saw_exponent_digit = 1;
      exponent = exponent * 10 + (c - '0');
      if (exponent > EXPONENT_CAP) {
        exponent = EXPONENT_CAP;
      }
      ++in_pos;
      c = peek();
    }
    if (!saw_exponent_digit) {
      return 0;
    }
    if (negative_exponent) {
      exponent = -exponent;
    }
  }

  double value;
  int64_t power = number.scale + exponent;
  if (number.count == 0) {
    value = 0.0;
  } else if (number.count <= 15 && power >= -22 && power <= 22) {
    /* Both operands exact: one correctly rounded operation. */
    value = (double)number.mantissa;
    value = power < 0 ? value / exact_powers[-power] : value * exact_powers[power];
  } else {
    int count = number.count;
    if (number.dropped) {
      /* A last nonzero digit keeps the rounding of the dropped tail. */
      kept_digits[count++] = '1';
      power -= 1;
    }
    if (power > POWER_CAP) {
      power = POWER_CAP;
    } else if (power < -POWER_CAP) {
      power = -POWER_CAP;
    }
    snprintf(kept_digits + count, 32, "e%d", (int)power);
    value = strtod(kept_digits, NULL);
    if (isinf(value)) {
      return 0;
    }
  }
  *result = negative ? -value : value;
  return 1;
}

/* One number, with the reader's retry; 0 at end of input. */
static int read_number(double* value) {
  while (!extract(value)) {
    if (peek() < 0) {
      return 0;
    }
    PUT("\a\t ");
    discard_line();
    PUT("    Invalid input. Please enter a number. Try again: ");
  }
  discard_line();
  return 1;
}

static int is_whole(double v) {
  return v >= -2147483648.0 && v <= 2147483647.0 && v == (double)(int)v;
}

/* The validated questions; each returns 0 at end of input. */

static int ask_columns(int* columns) {
  double v;
  if (!read_number(&v)) {
    return 0;
  }
  while (!(v > 0 && is_whole(v))) {
    PUT("\a\t NUMBER OF COLUMNS must be a ");
    if (!is_whole(v)) {
      PUT("WHOLE ");
    }
    if (v <= 0) {
      PUT("POSITIVE ");
    }
    PUT("number. Try again: ");
    if (!read_number(&v)) {
      return 0;
    }
  }
  *columns = (int)v;
  return 1;
}

static int ask_maximum(double* maximum) {
  double v;
  if (!read_number(&v)) {
    return 0;
  }
  while (!(v > 0)) {
    PUT("\a\t     Invalid MAX STUDENT SCORE. Please enter a number more than 0. Try again: ");
    if (!read_number(&v)) {
      return 0;
    }
  }
  *maximum = v;
  return 1;
}

static int ask_score(double maximum, double* score) {
  double v;
  if (!read_number(&v)) {
    return 0;
  }
  while (v > maximum) {
    PUT("\a\t     Invalid Student Score. Please enter a number less than ");
    put_number(maximum);
    PUT(". Try again: ");
    if (!read_number(&v)) {
      return 0;
    }
  }
  *score = v;
  return 1;
}

static int ask_per_line(int columns, int* per_line) {
  const double highest = columns;
  double v;
  if (!read_number(&v)) {
    return 0;
  }
  while (!(v >= 1 && v <= highest && is_whole(v))) {
    PUT("\a\t ELEMENTS PER LINE must be a");
    if (!is_whole(v)) {
      PUT(" WHOLE number");
    }
    if (v <= 1) {
      PUT(" MORE than ");
      put_number(1.0);
    }
    if (v >= highest) {
      PUT(" LESS than ");
      put_number(highest);
    }
    PUT(". Try again: ");
    if (!read_number(&v)) {
      return 0;
    }
  }
  *per_line = (int)v;
  return 1;
}

/* The mean of scores whose sum overflows: each is scaled down by 32 (a
 * power of two, exact for such values) before it is added; the mean is
 * kept at most the highest score. */
static double mean_of_huge(const double* scores, int size, double highest) {
  double sum = 0;
  for (int i = 0; i < size; ++i) {
    sum += scores[i] / 32;
  }
  double mean = sum / size * 32;
  return highest < mean ? highest : mean;
}

static void print_statistics(const double* scores, int size) {
  double sum = 0;
  int high = 0, low = 0;
  for (int i = 0; i < size; ++i) {
    sum += scores[i];
  }
  for (int i = 1; i < size; ++i) {
    if (scores[i] > scores[high]) {
      high = i;
    }
    if (scores[i] < scores[low]) {
      low = i;
    }
  }
  double average = isinf(sum) ? mean_of_huge(scores, size, scores[high]) : sum / size;
  PUT("\t*** The highest score is: ");
  put_fixed(scores[high], 2, 7);
  PUT("\n");
  flush_out();
  PUT("\t*** The lowest  score is: ");
  put_fixed(scores[low], 2, 7);
  PUT("\n");
  flush_out();
  PUT("\t*** The average score is: ");
  put_fixed(average, 2, 7);
  fixed_format = 1;
}

/* One pass; 0 when input ended during it. */
static int run_pass(double* scores, int columns) {
  double maximum;
  PUT("\n\nWhat is the maximum possible student score for this class? ");
  if (!ask_maximum(&maximum)) {
    return 0;
  }
  PUT("\n\nEnter the students' scores. Enter a negative value to stop.\n"
      "\tPhysical size of the array is ");
  put_int(PHYSICAL_SIZE);
  PUT(".\n\n");

  int taken = 0;
  double last = 0;
  while (!(last < 0)) {
    PUT("Enter score for student #");
    put_int(taken + 1);
    PUT(": ");
    if (!ask_score(maximum, &last)) {
      return 0;
    }
    scores[taken++] = last;
    if (taken == PHYSICAL_SIZE) {
      break;
    }
  }
  int size;
  if (last < 0) {
    size = taken - 1;
  } else {
    PUT("Array FULL! Cannot accept any more input.\n");
    size = PHYSICAL_SIZE;
  }

  PUT("\nDone loading scores.\n    Logical size is: ");
  put_int(size);
  PUT("\n");
  flush_out();
  PUT("\n");
  flush_out();
  PUT("\nI am about to print the scores and statistics. \n");
  if (size == 0) {
    PUT("\tThe array is empty!\n");
  } else {
    PUT("\nHere are the scores that you have stored in your array. \n"
        "    Note that the maximum value in the array should not exceed ");
    put_number(maximum);
    PUT(".\n\nHow many elements do you want to print per line [1-");
    put_int(columns);
    PUT("]? ");
    int per_line;
    if (!ask_per_line(columns, &per_line)) {
      return 0;
    }
    for (int i = 0; i < size; ++i) {
      put_fixed(scores[i], 3, 11);
      if ((i + 1) % per_line == 0) {
        PUT("\n");
      }
    }
    PUT("\n\nHere are the score statistics: \n");
    print_statistics(scores, size);
  }
  PUT("\n\n\t\t ************************ \n");
  return 1;
}

int main(void) {
  PUT("\n"
      "\t     This program loads an array of doubles with students' score       \n"
      "\t           using a negative value as the loop's sentinel               \n"
      "\t                   calculate basic statistics                          \n"
      "\t        setting physical size to ");
  put_int(PHYSICAL_SIZE);
  PUT(" and default per line 5  \n"
      "\t                          by Quorvane                                  \n");
  PUT("\n\nWhat is the maximun number of columns that can FIT in your screen? ");
  int columns;
  if (ask_columns(&columns)) {
    static double scores[PHYSICAL_SIZE];
    while (run_pass(scores, columns)) {
    }
  }
  PUT("\n");
  flush_out();
  if (in_error != 0) {
    fprintf(stderr, "velmora_floor: cannot read standard input: %s\n", strerror(in_error));
    return 1;
  }
  return 0;
}
