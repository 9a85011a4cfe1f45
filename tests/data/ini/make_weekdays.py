#!/usr/bin/env python3
# Writes weekdays.txt: "year month day weekday" (0 Sunday .. 6 Saturday) from Python's datetime,
# for the first and last day of every month of years around the leap-year rules.
import calendar
import datetime
import os

YEARS = [1, 2, 3, 4, 99, 100, 101, 399, 400, 401, 1582, 1600, 1700, 1899, 1900, 1999, 2000,
         2001, 2023, 2024, 2100, 2400, 9999]

with open(os.path.join(os.path.dirname(os.path.abspath(__file__)), "weekdays.txt"), "w") as out:
    out.write("# year month day weekday (0 Sunday), made by make_weekdays.py\n")
    for year in YEARS:
        for month in range(1, 13):
            for day in sorted({1, 28, calendar.monthrange(year, month)[1]}):
                weekday = (datetime.date(year, month, day).weekday() + 1) % 7
                out.write(f"{year} {month} {day} {weekday}\n")
