; A game's use of the machine, frame by frame: a sprite bounces over the screen (drawn with
; XOR, so it is taken off again), eight objects move in a table, a ticker line scrolls by a
; pixel, the score counts, and calls churn the stack. Assembled with AY=1 it is a 128K game as
; well: a tune on the AY (a melody, a bass line and a drum of noise) and a level buffer in
; bank 3, paged in at 0xC000 and filled a little every frame. Runs from 0x8000 with a frame
; interrupt of its own (IM 2).
VECTORS         equ 0x9000
VECTOR_HIGH     equ 0x91
HANDLER         equ 0x9191
SCREEN          equ 0x4000
TICKER          equ 0x50E0          ; the last character row of the screen's middle third
SCORE           equ 0x4000 + 12     ; top pixel line, eight bytes
PAGING          equ 0x7FFD
AY_SELECT       equ 0xFFFD
AY_WRITE        equ 0xBFFD

        org 0x8000
        jp start
frames: dw 0                        ; 0x8003
x:      db 40
y:      db 60
dx:     db 1
dy:     db 1
score:  db 0,0,0,0
objects:
        db 10,20,1,2, 50,30,2,1, 90,40,3,1, 130,50,1,3
        db 170,60,2,2, 200,70,3,2, 20,80,1,1, 60,90,2,3

start:
        di
        ld sp,0x8000
        ld hl,VECTORS
        ld de,VECTORS + 1
        ld (hl),VECTOR_HIGH
        ld bc,256
        ldir
        ld a,0xC3
        ld (HANDLER),a
        ld hl,interrupt
        ld (HANDLER + 1),hl
        ld a,VECTORS / 256
        ld i,a
        im 2
        ld hl,SCREEN                ; a landscape to play over
_fill:
        ld a,l
        xor h
        and 0x11
        ld (hl),a
        inc hl
        ld a,h
        cp 0x58
        jr nz,_fill
        ld hl,TICKER
        ld (hl),0xF0
        ei
frame:
        halt
        ld hl,(frames)
        inc hl
        ld (frames),hl
        call sprite                 ; off at the old place
        call move
        call sprite                 ; on at the new one
        call objects_step
        call ticker
        call count
if AY
        call tune
        call level
endif
        jr frame

; XORs a 16 x 16 block at (x, y).
sprite:
        ld a,(y)
        ld c,a
        ld b,16
_line:
        push bc
        call line_address
        ld a,(x)
        rrca
        rrca
        rrca
        and 0x1F
        add a,l
        ld l,a
        ld a,(hl)
        xor 0xFF
        ld (hl),a
        inc l
        ld a,(hl)
        xor 0xFF
        ld (hl),a
        pop bc
        inc c
        djnz _line
        ret

; HL = the screen address of pixel line C, column 0.
line_address:
        ld a,c
        and 0x07
        or 0x40
        ld h,a
        ld a,c
        rra
        rra
        rra
        and 0x18
        or h
        ld h,a
        ld a,c
        rla
        rla
        and 0xE0
        ld l,a
        ret

move:
        ld a,(dx)
        ld b,a
        ld a,(x)
        add a,b
        ld (x),a
        cp 4
        jr c,_flipx
        cp 236
        jr c,_y
_flipx:
        ld a,b
        neg
        ld (dx),a
_y:
        ld a,(dy)
        ld b,a
        ld a,(y)
        add a,b
        ld (y),a
        cp 4
        jr c,_flipy
        cp 172
        ret c
_flipy:
        ld a,b
        neg
        ld (dy),a
        ret

objects_step:
        ld ix,objects
        ld b,8
_object:
        ld a,(ix+0)
        add a,(ix+2)
        ld (ix+0),a
        ld a,(ix+1)
        add a,(ix+3)
        cp 180
        jr c,_keep
        xor a
_keep:
        ld (ix+1),a
        ld de,4
        add ix,de
        djnz _object
        ret

; The ticker's eight pixel lines, each shifted left by a pixel, the left end coming round.
ticker:
        ld h,TICKER / 256
        ld c,8
_row:
        ld l,TICKER % 256
        ld a,(hl)
        rla                         ; the leftmost pixel into the carry
        ld l,TICKER % 256 + 31
        ld b,32
_shift:
        rl (hl)
        dec l
        djnz _shift
        inc h
        dec c
        jr nz,_row
        ret

; The score in BCD, one more each frame, its digits drawn as bytes on the top line.
count:
        ld hl,score + 3
        ld a,(hl)
        add a,1
        daa
        ld (hl),a
        jr nc,_draw
        dec hl
        ld a,(hl)
        add a,1
        daa
        ld (hl),a
_draw:
        ld hl,score
        ld de,SCORE
        ld b,4
_digit:
        ld a,(hl)
        ld (de),a
        inc de
        cpl
        ld (de),a
        inc de
        inc hl
        djnz _digit
        ret

if AY
; A note every eight frames: the melody on A, the bass an octave down on B, a drum of noise
; on C every sixteen.
tune:
        ld a,(frames)
        and 7
        ret nz
        ld a,(frames)
        rrca
        rrca
        rrca
        and 15
        ld e,a
        ld d,0
        ld hl,notes
        add hl,de
        add hl,de
        ld c,(hl)
        inc hl
        ld b,(hl)
        ld a,0
        call ay
        push bc
        ld c,b
        ld a,1
        call ay
        pop bc
        sla c                       ; the bass: twice the period
        rl b
        ld a,2
        call ay
        ld c,b
        ld a,3
        call ay
        ld c,31
        ld a,6
        call ay
        ld a,(frames)
        and 8
        ld c,0x3C                   ; tones on A and B, and noise on C when the drum hits
        jr z,_mixer
        ld c,0x1C
_mixer:
        ld a,7
        call ay
        ld c,15
        ld a,8
        call ay
        ld c,12
        ld a,9
        call ay
        ld c,10
        ld a,10
        call ay
        ret

; AY register A := C; keeps BC.
ay:
        push bc
        ld bc,AY_SELECT
        out (c),a
        pop bc
        ld a,c
        push bc
        ld bc,AY_WRITE
        out (c),a
        pop bc
        ret

notes:
        dw 424,378,336,318,283,252,224,212, 224,252,283,318,336,378,424,476

; Bank 3 at 0xC000: 64 bytes of the level buffer rewritten each frame, further on each time.
level:
        ld a,3
        ld bc,PAGING
        out (c),a
        ld hl,(frames)
        ld a,l
        and 0x3F
        ld h,a
        ld l,0
        ld de,0xC000
        add hl,de
        ld a,(frames)
        ld b,64
_store:
        ld (hl),a
        inc hl
        inc a
        djnz _store
        ret
endif

interrupt:
        ei
        reti
