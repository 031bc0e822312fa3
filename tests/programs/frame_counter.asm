; Counts frames and shows the count on screen as sixteen squares in a band across the middle,
; the highest bit at the left: red paper for a one, white for a zero. The count is also kept
; at COUNT. Runs from 0x8000 on the 48K and the 128, with a frame interrupt of its own (IM 2).
VECTORS         equ 0x9000
VECTOR_HIGH     equ 0x91
HANDLER         equ 0x9191
BAND            equ 0x5800 + 8 * 32 ; attribute rows 8 to 15
ONE             equ 2 * 8           ; red paper
ZERO            equ 7 * 8           ; white paper

        org 0x8000
        jp start
count:  dw 0                        ; 0x8003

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
        ld a,1                      ; a blue border round it
        out (0xFE),a
        ei
frame:
        halt
        ld hl,(count)
        inc hl
        ld (count),hl
        ld de,BAND
        ld b,16
_bit:
        add hl,hl
        ld a,ZERO
        jr nc,_paint
        ld a,ONE
_paint:
        ld (de),a
        inc de
        ld (de),a
        inc de
        djnz _bit
        ld hl,BAND                  ; the first row into the seven below it
        ld de,BAND + 32
        ld bc,7 * 32
        ldir
        jr frame

interrupt:
        ei
        reti
